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
