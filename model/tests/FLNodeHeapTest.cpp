#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"

namespace {

// Nodes of several classes, so of several sizes, each with its own name written in.
struct MadeNodes {
    std::vector<std::unique_ptr<CFLXmlNode>> nodes;
    std::vector<std::string> names;

    void Make(int thread, int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string name = std::to_string(thread) + "." + std::to_string(i);
            switch (i % 3) {
            case 0: {
                auto node = std::make_unique<CFLChannel>();
                std::strncpy(node->name, name.c_str(), sizeof node->name - 1);
                nodes.push_back(std::move(node));
                break;
            }
            case 1: {
                auto node = std::make_unique<CFLDevice>();
                std::strncpy(node->name, name.c_str(), sizeof node->name - 1);
                std::memset(node->description, 'd', sizeof node->description - 1);
                nodes.push_back(std::move(node));
                break;
            }
            default: {
                auto node = std::make_unique<CFLDepartment>();
                std::strncpy(node->name, name.c_str(), sizeof node->name - 1);
                nodes.push_back(std::move(node));
                break;
            }
            }
            names.push_back(name);
        }
    }

    static const char* NameOf(CFLXmlNode* node)
    {
        if (auto* channel = dynamic_cast<CFLChannel*>(node))
            return channel->name;
        if (auto* device = dynamic_cast<CFLDevice*>(node))
            return device->name;
        return static_cast<CFLDepartment*>(node)->name;
    }
};

}  // namespace

// Nodes made and deleted on several threads at once each keep their own bytes, aligned as any
// object, and a deleted node's place serves the next node of its class.
TEST(FLNodeHeap, NodesMadeOnThreadsKeepTheirBytesAndDeletedPlacesServeAgain)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 6000;
    std::vector<MadeNodes> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            made[t].Make(t, kPerThread);
            // Half given back while the other threads still make theirs.
            for (int i = 1; i < kPerThread; i += 2)
                made[t].nodes[i].reset();
        });
    for (std::thread& thread : threads)
        thread.join();

    std::set<std::uintptr_t> kept;
    for (MadeNodes& m : made)
        for (std::size_t i = 0; i < m.nodes.size(); ++i) {
            if (m.nodes[i] == nullptr)
                continue;
            CFLXmlNode* node = m.nodes[i].get();
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % alignof(std::max_align_t), 0u);
            ASSERT_STREQ(MadeNodes::NameOf(node), m.names[i].c_str());
            kept.insert(reinterpret_cast<std::uintptr_t>(node));
        }
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(kThreads * kPerThread / 2));

#if !defined(__SANITIZE_ADDRESS__)
    std::set<std::uintptr_t> freed;
    for (MadeNodes& m : made)
        for (std::unique_ptr<CFLXmlNode>& node : m.nodes)
            if (auto* channel = dynamic_cast<CFLChannel*>(node.get())) {
                freed.insert(reinterpret_cast<std::uintptr_t>(channel));
                node.reset();
            }
    std::vector<std::unique_ptr<CFLChannel>> again;
    std::size_t newPlaces = 0;
    for (std::size_t i = 0; i < freed.size(); ++i) {
        again.push_back(std::make_unique<CFLChannel>());
        newPlaces += freed.count(reinterpret_cast<std::uintptr_t>(again.back().get())) == 0 ? 1 : 0;
    }
    EXPECT_EQ(newPlaces, 0u) << "of " << freed.size() << " channels";
#endif
}

#if !defined(__SANITIZE_ADDRESS__)
// A thread makes its nodes in room of its own; what it leaves of it when it ends serves the next
// thread: threads that each make a node, one after another, find their nodes side by side instead
// of taking fresh room each.
TEST(FLNodeHeap, RoomAThreadLeavesAtItsEndServesTheNextThread)
{
    // Of a size no other test's node has; places freed by an earlier run of this test serve again.
    struct Wide : CFLXmlNode {
        char bytes[4000] = {};
    };
    constexpr std::size_t kPlace =
        (sizeof(Wide) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    constexpr int kThreads = 64;
    std::vector<std::unique_ptr<Wide>> kept(kThreads);
    for (int t = 0; t < kThreads; ++t)
        std::thread([&kept, t] { kept[t] = std::make_unique<Wide>(); }).join();
    // In address order, each node follows the one before it, at most a place's rest apart where
    // the room it was cut from ended; fresh room for each thread would leave tens of places
    // between them.
    std::vector<std::uintptr_t> places;
    for (const std::unique_ptr<Wide>& node : kept)
        places.push_back(reinterpret_cast<std::uintptr_t>(node.get()));
    std::sort(places.begin(), places.end());
    int apart = 0;
    for (std::size_t i = 1; i < places.size(); ++i)
        apart += places[i] - places[i - 1] < 2 * kPlace ? 0 : 1;
    // Room that earlier tests' threads left, and the ends of blocks, start a few new runs.
    EXPECT_LT(apart, kThreads / 4) << "of " << kThreads << " threads";
}
#endif
