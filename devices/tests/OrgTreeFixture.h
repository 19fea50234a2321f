/*
 * Wires a cache and a fake library into the environment that the tree fill reads, for the length
 * of one test. A derived test sets up the library and then calls Fill; the item lookups read the
 * tree's maps, so they find nothing before that.
 */
#pragma once
// A filled live-view tree over a fake device-logic library, as the device tree panel has it.

#include <gtest/gtest.h>

#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "devices/tests/FakeOrgLibrary.h"
#include "devices/tests/FakeOrgTree.h"

class OrgTreeFixture : public ::testing::Test {
protected:
    void SetUp() override { SetOrgTreeEnvironment(&cache, static_cast<IOrgTreeQueries*>(&library), 0); }
    // The environment points at members of this fixture, so it is reset before they are destroyed.
    void TearDown() override { SetOrgTreeEnvironment(nullptr, static_cast<IOrgTreeQueries*>(nullptr), 0); }

    // The device tree panel's refill; some trees refill without clearing their maps first.
    void Fill(bool clearMaps = true)
    {
        // Comes first because the tree's items refer to the cache's nodes, which a rebuild
        // replaces.
        cache.Rebuild();
        if (clearMaps)
            tree.ItemMaps().Clear();
        FillOrganizationTree(
            {.tree = &tree, .purpose = ORG_TREE_PURPOSE_LIVE, .kinds = 4, .streamMask = 5, .showDepartment2 = 1});
    }

    HTREEITEM DeviceItem(const wchar_t* id) { return FindOrCrash(tree.ItemMaps().devices, id); }
    HTREEITEM ChannelItem(int channelId)
    {
        HTREEITEM item = tree.ItemMaps().channels.Find(channelId);
        EXPECT_NE(item, nullptr) << "no item for channel " << channelId;
        return item;
    }
    int Image(HTREEITEM item) { return tree.At(item).image; }

    FakeLibrary library;
    // Takes the library's address, so library is declared before it.
    COrganizationCache cache{&library};
    FakeOrgTree tree;

private:
    // Despite the name, a missing key only records a test failure and returns null. The two
    // overloads let DeviceItem work with either map type.
    static HTREEITEM FindOrCrash(const OrgTreeIdItemMap& map, const std::wstring& key)
    {
        HTREEITEM item = map.Find(std::string(key.begin(), key.end()));
        EXPECT_NE(item, nullptr) << "no item for " << std::string(key.begin(), key.end());
        return item;
    }
    static HTREEITEM FindOrCrash(const OrgTreeItemMap& map, const std::wstring& key)
    {
        auto it = map.find(key);
        EXPECT_NE(it, map.end()) << "no item for " << std::string(key.begin(), key.end());
        return it == map.end() ? nullptr : it->second;
    }
};
