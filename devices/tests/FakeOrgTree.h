#pragma once
// A tree control in memory for the organisation fill: items keep their handles until deleted, and
// the test reads back the shape as indented text.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devices/OrgTreeTarget.h"

class FakeOrgTree : public IOrgTreeTarget {
public:
    struct Item {
        HTREEITEM parent = nullptr;
        std::vector<HTREEITEM> children;
        std::wstring text;
        int image = -99;
        CFLXmlNode* node = nullptr;
        bool expanded = false;
    };

    bool hasWindow = true;
    int appendBudget = -1;  // -1: no limit; otherwise appends left before the tree refuses
    int deletes = 0;
    std::vector<std::size_t> reserved;  // the room asked for before each fill of the empty tree
    // Whether it shows an expand mark before children come, as a tree control with a window does;
    // the items shown with one.
    bool takesChildrenLater = false;
    std::map<HTREEITEM, bool> childrenLater;
    // Whether it counts rows of children to come, as a tree control with a window does; the rows
    // each item waits for (the test places them: a walk of this tree asks for nothing).
    bool takesRowsLater = false;
    std::map<HTREEITEM, int> rowsLater;

    bool TreeHasWindow() override { return hasWindow; }
    HTREEITEM TreeFirstChild(HTREEITEM parent) override
    {
        const auto& list = Children(parent);
        return list.empty() ? nullptr : list.front();
    }
    HTREEITEM TreeNextSibling(HTREEITEM item) override
    {
        if (!Exists(item))
            return nullptr;
        const auto& list = Children(items[item].parent);
        for (std::size_t i = 0; i + 1 < list.size(); ++i)
            if (list[i] == item)
                return list[i + 1];
        return nullptr;
    }
    HTREEITEM TreeParent(HTREEITEM item) override { return Exists(item) ? items[item].parent : nullptr; }
    HTREEITEM TreeAppend(HTREEITEM parent, const std::wstring& text, int image, CFLXmlNode* node) override
    {
        if (appendBudget == 0)
            return nullptr;
        if (appendBudget > 0)
            --appendBudget;
        auto handle = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(++lastHandle));
        items[handle] = Item{parent, {}, text, image, node, false};
        Children(parent).push_back(handle);
        return handle;
    }
    void TreeSetImage(HTREEITEM item, int image) override
    {
        if (Exists(item))
            items[item].image = image;
    }
    void TreeSetText(HTREEITEM item, const std::wstring& text) override
    {
        if (Exists(item))
            items[item].text = text;
    }
    std::wstring TreeText(HTREEITEM item) override { return Exists(item) ? items[item].text : std::wstring(); }
    void TreeSetNode(HTREEITEM item, CFLXmlNode* node) override
    {
        if (Exists(item))
            items[item].node = node;
    }
    CFLXmlNode* TreeNode(HTREEITEM item) override { return Exists(item) ? items[item].node : nullptr; }
    void TreeDelete(HTREEITEM item) override
    {
        if (!Exists(item))
            return;
        ++deletes;
        auto& siblings = Children(items[item].parent);
        std::erase(siblings, item);
        Erase(item);
    }
    void TreeReserve(std::size_t count) override { reserved.push_back(count); }
    bool TreeTakesChildrenLater() override { return takesChildrenLater; }
    bool TreeSetChildrenLater(HTREEITEM item, bool later) override
    {
        if (!takesChildrenLater || !Exists(item))
            return false;
        childrenLater[item] = later;
        return true;
    }
    bool TreeSetRowsLater(HTREEITEM item, int rows) override
    {
        if (!takesRowsLater || !Exists(item))
            return false;
        if (rows > 0)
            rowsLater[item] = rows;
        else
            rowsLater.erase(item);
        return true;
    }
    void TreeAppendAll(HTREEITEM parent, const OrgTreeNewItem* news, std::size_t count, HTREEITEM* inserted) override
    {
        for (std::size_t i = 0; i < count; ++i) {
            inserted[i] = TreeAppend(parent, news[i].text, news[i].image, news[i].node);
            if (inserted[i] != nullptr && takesChildrenLater)
                childrenLater[inserted[i]] = news[i].childrenLater;
        }
    }
    void TreeExpand(HTREEITEM item, bool expand) override
    {
        if (Exists(item))
            items[item].expanded = expand;
    }

    bool Exists(HTREEITEM item) const { return items.count(item) != 0; }
    Item& At(HTREEITEM item) { return items.at(item); }

    // The item reached by child texts from the top level; null when any step is missing.
    HTREEITEM Find(const std::vector<std::wstring>& path)
    {
        HTREEITEM parent = nullptr;
        HTREEITEM found = nullptr;
        for (const auto& text : path) {
            found = nullptr;
            for (HTREEITEM child : Children(parent))
                if (items[child].text == text)
                    found = child;
            if (found == nullptr)
                return nullptr;
            parent = found;
        }
        return found;
    }

    // "text:image" per item, children indented by two blanks, one item per line.
    std::wstring Dump(HTREEITEM parent = nullptr, int depth = 0)
    {
        std::wstring out;
        for (HTREEITEM child : Children(parent)) {
            out += std::wstring(depth * 2, L' ') + items[child].text + L":" + std::to_wstring(items[child].image) + L"\n";
            out += Dump(child, depth + 1);
        }
        return out;
    }

private:
    std::vector<HTREEITEM>& Children(HTREEITEM parent)
    {
        return parent == nullptr ? top : items[parent].children;
    }
    void Erase(HTREEITEM item)
    {
        for (HTREEITEM child : items[item].children)
            Erase(child);
        rowsLater.erase(item);
        items.erase(item);
    }

    std::map<HTREEITEM, Item> items;
    std::vector<HTREEITEM> top;
    std::uintptr_t lastHandle = 0;
};
