#pragma once
// The favourites and history document (root "history"): a tree of folders and favourites, each
// held by reference by the list it is in. Lookups by name cover only the list asked, never the
// whole tree, and give the first match in list order.

#include <cstdint>

#include "model/AddRefAble.h"
#include "model/XmlCursorList.h"

class XMLDirectory;
class TiXmlElement;

constexpr int XML_HISTORY_FAVORITE = 2;

class XMLHistoryBase : public KV_IAddRefAble {
public:
    XMLHistoryBase() = default;

    bool IsFavorite() const { return xmltype == XML_HISTORY_FAVORITE; }

    char name[64] = {};
    std::int32_t xmltype = 0;        // 2 a favourite, any other value a folder
    std::int32_t userValue = 0;      // the panels' own; not stored
    XMLDirectory* parent = nullptr;  // the folder that holds the item; null at the top level
};

class XMLFavorite : public XMLHistoryBase {
public:
    XMLFavorite() { xmltype = XML_HISTORY_FAVORITE; }

    std::int32_t favtype = 0;
    char id[32] = {};
    std::int32_t chlnum = 0;
};

// The operations of one list of items, shared by the document's top level and by folders. Items
// created, attached or inserted here get the list's owner folder as their parent.
class XMLHistoryList {
public:
    explicit XMLHistoryList(XMLDirectory* owner) : owner(owner) {}
    ~XMLHistoryList() { Clear(); }
    XMLHistoryList(const XMLHistoryList&) = delete;
    XMLHistoryList& operator=(const XMLHistoryList&) = delete;

    bool ItemExists(const char* name);
    XMLHistoryBase* FindItem(const char* name);
    XMLDirectory* AddFolder(const char* name, int xmltype);
    XMLDirectory* AddFolderFirst(const char* name);
    XMLFavorite* AddFavorite(const char* name, int favtype, const char* id, int chlnum);
    int RemoveItem(const char* name);
    void Clear();
    XMLHistoryBase* FirstItem() { return items.First(); }
    XMLHistoryBase* NextItem() { return items.Next(); }
    // Unlinks, without releasing, the first entry named like the item: 1 when that was the item
    // itself, 0 when another item of the name, -1 when none has the name.
    int DetachItem(XMLHistoryBase* item);
    // Both take over the caller's reference.
    void AttachItem(XMLHistoryBase* item);
    int InsertItemAfter(XMLHistoryBase* item, XMLHistoryBase* reference);

    const XmlCursorList<XMLHistoryBase>& Items() const { return items; }

private:
    XmlCursorList<XMLHistoryBase>::Iterator Find(const char* name);

    XMLDirectory* owner;
    XmlCursorList<XMLHistoryBase> items;
};

class XMLDirectory : public XMLHistoryBase {
public:
    XMLDirectory() : children(this) { xmltype = 1; }

    bool ItemExists(const char* name) { return children.ItemExists(name); }
    XMLHistoryBase* FindItem(const char* name) { return children.FindItem(name); }
    XMLDirectory* AddFolder(const char* name, int type) { return children.AddFolder(name, type); }
    XMLFavorite* AddFavorite(const char* name, int favtype, const char* id, int chlnum)
    {
        return children.AddFavorite(name, favtype, id, chlnum);
    }
    int RemoveItem(const char* name) { return children.RemoveItem(name); }
    void Clear() { children.Clear(); }
    XMLHistoryBase* FirstItem() { return children.FirstItem(); }
    XMLHistoryBase* NextItem() { return children.NextItem(); }
    int DetachItem(XMLHistoryBase* item) { return children.DetachItem(item); }
    void AttachItem(XMLHistoryBase* item) { children.AttachItem(item); }
    int InsertItemAfter(XMLHistoryBase* item, XMLHistoryBase* reference)
    {
        return children.InsertItemAfter(item, reference);
    }

    const XmlCursorList<XMLHistoryBase>& Items() const { return children.Items(); }
    XMLHistoryList& List() { return children; }

private:
    XMLHistoryList children;  // releasing the folder releases every child
};

class XMLHistory {
public:
    XMLHistory() : items(nullptr) {}
    virtual ~XMLHistory() = default;
    XMLHistory(const XMLHistory&) = delete;
    XMLHistory& operator=(const XMLHistory&) = delete;

    int LoadFile(const char* path);
    int SaveFile(const char* path);
    const char* GetErrorText() const { return errorText; }

    bool ItemExists(const char* name) { return items.ItemExists(name); }
    XMLHistoryBase* FindItem(const char* name) { return items.FindItem(name); }
    XMLDirectory* AddFolder(const char* name, int xmltype) { return items.AddFolder(name, xmltype); }
    XMLDirectory* AddFolderFirst(const char* name) { return items.AddFolderFirst(name); }
    XMLFavorite* AddFavorite(const char* name, int favtype, const char* id, int chlnum)
    {
        return items.AddFavorite(name, favtype, id, chlnum);
    }
    int RemoveItem(const char* name) { return items.RemoveItem(name); }
    void Clear() { items.Clear(); }
    XMLHistoryBase* FirstItem() { return items.FirstItem(); }
    XMLHistoryBase* NextItem() { return items.NextItem(); }
    int DetachItem(XMLHistoryBase* item) { return items.DetachItem(item); }
    void AttachItem(XMLHistoryBase* item) { items.AttachItem(item); }
    int InsertItemAfter(XMLHistoryBase* item, XMLHistoryBase* reference)
    {
        return items.InsertItemAfter(item, reference);
    }
    XMLHistoryList& List() { return items; }

private:
    enum class ReadResult { Done, MissingAttribute };
    ReadResult ReadItems(const TiXmlElement* parent, XMLHistoryList& list);

    XMLHistoryList items;
    char errorText[1024] = {};
};
