#include "devices/DeviceTreeSearch.h"
#include "devices/tests/OrgTreeFixture.h"

namespace {

void SearchSite(CFLOrganization* root)
{
    CFLDepartment* site = Department(1, "Site");
    site->AddDevice(0, Device("10", "IPC", "Camera 1", {}, 0));
    site->AddDevice(0, Device("20", "IPC", "CAM-2", {}, 0));
    site->AddDevice(0, Device("30", "DVR", "Yard recorder", {0}, 300));  // its channel: "Yard recorder-0"
    root->AddDepartment(0, site);
    CFLDepartment* second = Department(3, "Annex");
    second->AddDevice(0, Device("40", "IPC", "Annex cam", {}, 0));
    root->AddDepartment(0, second);
}

class DeviceTreeSearchTest : public OrgTreeFixture {
protected:
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        library.fill = SearchSite;
        library.online = {{"10", 1}, {"20", 1}, {"30", 1}, {"40", 1}};
        Fill();
        search.RebuildIndex(tree);
    }

    std::wstring Next(const wchar_t* text)
    {
        HTREEITEM item = search.FindNext(text);
        return item != nullptr ? tree.TreeText(item) : L"(none)";
    }

    CDeviceTreeSearch search;
};

TEST_F(DeviceTreeSearchTest, IndexHoldsDepartmentsDevicesAndChannelsOfEveryTopLevelItem)
{
    std::vector<std::wstring> texts;
    for (const tagSearchItem& entry : search.Index()) {
        EXPECT_EQ(entry.searchType, 2);
        texts.push_back(entry.text);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Site", L"CAM-2", L"Camera 1", L"Yard recorder", L"Yard recorder-0",
                                                L"Annex", L"Annex cam"}));
}

TEST_F(DeviceTreeSearchTest, EachSearchJumpsToTheNextMatchAndWraps)
{
    EXPECT_EQ(Next(L"cam"), L"CAM-2");
    EXPECT_EQ(Next(L"Cam"), L"Camera 1");  // only the case changed: the same search goes on
    EXPECT_EQ(Next(L"CAM"), L"Annex cam");
    EXPECT_EQ(Next(L"cam"), L"CAM-2");

    EXPECT_EQ(Next(L"yard recorder-"), L"Yard recorder-0");
    EXPECT_EQ(Next(L"yard recorder-"), L"Yard recorder-0");  // a single match is found again
    EXPECT_EQ(Next(L"nothing like it"), L"(none)");
    EXPECT_EQ(Next(L""), L"(none)");
}

TEST_F(DeviceTreeSearchTest, ChannelsOfOfflineDevicesNeverMatch)
{
    library.online["30"] = 0;
    EXPECT_EQ(Next(L"yard"), L"Yard recorder");
    EXPECT_EQ(Next(L"yard"), L"Yard recorder");
}

TEST(DeviceTreeSearchHistory, KeepsTheLastTenDistinctTexts)
{
    CDeviceTreeSearch search;
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(search.RememberText(L"text " + std::to_wstring(i)));
    EXPECT_FALSE(search.RememberText(L"text 4"));
    EXPECT_EQ(search.History().size(), 10u);
    EXPECT_TRUE(search.RememberText(L"text 11"));
    EXPECT_EQ(search.History().size(), 10u);
    EXPECT_EQ(search.History().front(), L"text 2");
    EXPECT_EQ(search.History().back(), L"text 11");
    EXPECT_TRUE(search.RememberText(L"Text 2"));  // texts are compared exactly
}

}  // namespace
