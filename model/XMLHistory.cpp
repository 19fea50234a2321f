/*
 * Keeps a tree of favorites and folders and stores it as a history XML file. XMLHistoryList
 * manages one level of the tree: it finds items by name and holds one reference on each item it
 * creates. XMLHistory loads and saves the whole tree, with ReadItems and WriteItems calling
 * themselves for each folder. Both kinds of item share the element name "favorite"; reading tells
 * them apart by xmltype, writing by the object's class.
 */
#include "model/XMLHistory.h"

#include <string>

#include "win/Utf.h"
#include "model/XmlNames.h"
#include "model/XmlReading.h"

namespace {

// Writes the items in list order and descends into folders, so the nesting of the elements mirrors
// the tree. An empty folder becomes an element without children.
void WriteItems(TiXmlElement* parent, const XmlCursorList<XMLHistoryBase>& items)
{
    for (const XMLHistoryBase* item : items) {
        TiXmlElement* element = new TiXmlElement("favorite");
        // FieldText stops at the field's end even without a terminator, and the string makes a
        // copy that the attribute can take.
        element->SetAttribute("name", std::string(FieldText(item->name)));
        SetXmlAttributeNumber(element, "xmltype", item->xmltype);
        if (const auto* favorite = dynamic_cast<const XMLFavorite*>(item)) {
            SetXmlAttributeNumber(element, "favtype", favorite->favtype);
            element->SetAttribute("id", std::string(FieldText(favorite->id)));
            SetXmlAttributeNumber(element, "chlnum", favorite->chlnum);
        } else if (const auto* folder = dynamic_cast<const XMLDirectory*>(item)) {
            WriteItems(element, folder->Items());
        }
        parent->LinkEndChild(element);
    }
}

}  // namespace

// The lookup covers this level only and does not descend into folders.
XmlCursorList<XMLHistoryBase>::Iterator XMLHistoryList::Find(const char* name)
{
    return items.Find([name](const XMLHistoryBase* item) { return NameEquals(item->name, name); });
}

bool XMLHistoryList::ItemExists(const char* name)
{
    return FindItem(name) != nullptr;
}

XMLHistoryBase* XMLHistoryList::FindItem(const char* name)
{
    auto it = Find(name);
    return it == items.End() ? nullptr : *it;
}

// The list keeps the reference taken here, and the returned pointer is borrowed. The name is cut
// if it does not fit the field, and an existing item of the same name is not looked for.
XMLDirectory* XMLHistoryList::AddFolder(const char* name, int xmltype)
{
    if (name == nullptr)
        return nullptr;
    auto* folder = new XMLDirectory();
    CopyFixedText(folder->name, name);
    folder->xmltype = xmltype;
    folder->parent = owner;
    folder->AddRef();
    items.Append(folder);
    return folder;
}

// Differs from AddFolder in two ways: the folder goes to the front of the list, and its xmltype is
// fixed at 1.
XMLDirectory* XMLHistoryList::AddFolderFirst(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto* folder = new XMLDirectory();
    CopyFixedText(folder->name, name);
    folder->xmltype = 1;
    folder->parent = owner;
    folder->AddRef();
    items.Prepend(folder);
    return folder;
}

XMLFavorite* XMLHistoryList::AddFavorite(const char* name, int favtype, const char* id, int chlnum)
{
    if (name == nullptr)
        return nullptr;
    auto* favorite = new XMLFavorite();
    CopyFixedText(favorite->name, name);
    favorite->favtype = favtype;
    CopyFixedText(favorite->id, id);
    favorite->chlnum = chlnum;
    favorite->parent = owner;
    favorite->AddRef();
    items.Append(favorite);
    return favorite;
}

// Removes at most one item per call, so a second item with the same name stays.
int XMLHistoryList::RemoveItem(const char* name)
{
    auto it = Find(name);
    if (it == items.End())
        return -1;
    // Unlinked first, then released: the object may be destroyed by the Release, and the list must
    // not point at it by then.
    items.Unlink(it)->Release();
    return 0;
}

void XMLHistoryList::Clear()
{
    items.Clear([](XMLHistoryBase* item) { item->Release(); });
}

// Takes an item out without Release, so the reference the list held passes to the caller. To move
// an item, detach it here and give it to AttachItem or InsertItemAfter of the target list, which
// take that reference over. The item is looked up by its name, and -1 means that this list has
// none with it.
int XMLHistoryList::DetachItem(XMLHistoryBase* item)
{
    if (item == nullptr)
        return -1;
    auto it = Find(item->name);
    if (it == items.End())
        return -1;
    return items.Unlink(it) == item ? 1 : 0;
}

void XMLHistoryList::AttachItem(XMLHistoryBase* item)
{
    if (item == nullptr)
        return;
    // No AddRef here: the list takes over the caller's reference and gives it up in RemoveItem or
    // Clear. The parent has to change as well, since the item may come from another list.
    item->parent = owner;
    items.Append(item);
}

// The reference item is looked up by name in this list. On -1 nothing has changed, and the caller
// still holds its reference on the item.
int XMLHistoryList::InsertItemAfter(XMLHistoryBase* item, XMLHistoryBase* reference)
{
    if (item == nullptr || reference == nullptr)
        return -1;
    auto it = Find(reference->name);
    if (it == items.End())
        return -1;
    item->parent = owner;
    items.InsertAfter(it, item);
    return 0;
}

// Reads one level of elements into the list. All attributes of an element are checked before its
// item is created, so an incomplete element adds nothing, while the items before it stay.
XMLHistory::ReadResult XMLHistory::ReadItems(const TiXmlElement* parent, XMLHistoryList& list)
{
    for (const TiXmlElement* e = parent->FirstChildElement("favorite"); e; e = e->NextSiblingElement("favorite")) {
        const char* missing = nullptr;
        int xmltype = 0;
        char name[64];
        int favtype = 0;
        char id[32];
        int chlnum = 0;
        // The checks run in a fixed order and stop at the first gap, so an element lacking both
        // name and id is reported for name. The last three attributes are required of favorites
        // only.
        if (!ReadXmlNumber(e, "xmltype", &xmltype))
            missing = "xmltype";
        else if (!ReadXmlText(e, "name", name))
            missing = "name";
        else if (xmltype == XML_HISTORY_FAVORITE) {
            if (!ReadXmlNumber(e, "favtype", &favtype))
                missing = "favtype";
            else if (!ReadXmlText(e, "id", id))
                missing = "id";
            else if (!ReadXmlNumber(e, "chlnum", &chlnum))
                missing = "chlnum";
        }
        if (missing != nullptr) {
            SetXmlErrorText(errorText, XML_TEXT_NO_ATTRIBUTE, missing);
            return ReadResult::MissingAttribute;
        }
        if (xmltype == XML_HISTORY_FAVORITE) {
            list.AddFavorite(name, favtype, id, chlnum);
        } else {
            // A failure inside a folder ends that folder only; the folder keeps what was read.
            XMLDirectory* folder = list.AddFolder(name, xmltype);
            // The result is dropped on purpose of the rule above: if a folder holds A, B and C and
            // B has no id, the folder keeps A, loses B and C, and reading goes on after the
            // folder. LoadFile can then return 0 although errorText names the attribute.
            ReadItems(e, folder->List());
        }
    }
    return ReadResult::Done;
}

int XMLHistory::LoadFile(const char* path)
{
    if (path == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_INVALID_PARAM);
        return XML_ERR_INVALID_PARAM;
    }
    // Comes after the null check, so a null path keeps the current items; a file that cannot be
    // loaded or has no history root leaves the list empty.
    items.Clear();
    TiXmlDocument document;
    if (!LoadXmlFile(document, path)) {
        SetXmlErrorText(errorText, XML_TEXT_LOAD_FAILED);
        return XML_ERR_FILE;
    }
    const TiXmlElement* root = document.FirstChildElement("history");
    if (root == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_NO_ROOT);
        return XML_ERR_NO_ROOT;
    }
    // Only a gap at the top level arrives here as a failure; the items read before it remain in
    // the list.
    if (ReadItems(root, items) == ReadResult::MissingAttribute)
        return XML_ERR_NO_ATTRIBUTE;
    return 0;
}

int XMLHistory::SaveFile(const char* path)
{
    if (path == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_INVALID_PARAM);
        return XML_ERR_INVALID_PARAM;
    }
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement("history");
    WriteItems(root, items.Items());
    // The document owns the root from here on and frees the whole element tree when it goes out of
    // scope.
    document.LinkEndChild(root);
    if (!SaveXmlDocument(document, path)) {
        SetXmlErrorText(errorText, XML_TEXT_SAVE_FAILED);
        return XML_ERR_FILE;
    }
    return 0;
}
