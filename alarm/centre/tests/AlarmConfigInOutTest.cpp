#include "AlarmCentreSite.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Import and export of the alarm configuration under the login "127.0.0.1" / "admin".
class AlarmConfigFiles : public AlarmCentreSite {
protected:
    std::filesystem::path AlarmFolder() { return programFolder / "Alarm"; }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void Write(const std::filesystem::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A "Vela" package: the 48-byte head with the four parts' ends at 32, then the parts' bytes.
    // A size below the head's gives the head cut short there.
    static std::string Package(const int (&ends)[4], std::size_t size)
    {
        std::string bytes(std::max<std::size_t>(size, 48), '\0');
        std::memcpy(bytes.data(), "Vela", 5);
        for (int part = 0; part < 4; ++part)
            for (int byte = 0; byte < 4; ++byte)
                bytes[32 + 4 * part + byte] = static_cast<char>((ends[part] >> (8 * byte)) & 0xFF);
        for (std::size_t at = 48; at < size; ++at)
            bytes[at] = static_cast<char>('a' + (at - 48) / 100 % 26);
        bytes.resize(size);
        return bytes;
    }

    int Import(const std::string& bytes)
    {
        const std::filesystem::path chosen = site.folder / "chosen.valarm";
        Write(chosen, bytes);
        return dialog->ImportAlarmFile(CString(chosen.wstring().c_str()));
    }

    static constexpr const char* kParts[4] = {"127.0.0.1-admin.velaa", "127.0.0.1-admin-plan.velaa",
                                              "127.0.0.1-admin-global.velaa", "127.0.0.1-admin-Relation.velaa"};
};

TEST_F(AlarmConfigFiles, APackageIsSplitByItsEndsAndBadEndsWriteNothing)
{
    EXPECT_EQ(Import(Package({148, 248, 348, 448}, 448)), 0);
    for (int part = 0; part < 4; ++part) {
        const std::string written = Read(AlarmFolder() / kParts[part]);
        EXPECT_EQ(written, std::string(100, static_cast<char>('a' + part))) << kParts[part];
    }
    dialog->DeleteImportedConfigFiles();
    for (const char* name : kParts)
        EXPECT_FALSE(std::filesystem::exists(AlarmFolder() / name)) << name;

    const struct {
        const char* what;
        int ends[4];
        std::size_t size;
    } bad[] = {
        {"an end before the head", {40, 248, 348, 448}, 448},
        {"ends running backwards", {148, 120, 348, 448}, 448},
        {"an end past the file", {148, 248, 348, 449}, 448},
        {"a head cut short", {0, 0, 0, 0}, 40},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(Import(Package(c.ends, c.size)), -1) << c.what;
        for (const char* name : kParts)
            EXPECT_FALSE(std::filesystem::exists(AlarmFolder() / name)) << c.what << ": " << name;
    }
    EXPECT_EQ(Import(""), -1) << "an empty file";
}

TEST_F(AlarmConfigFiles, AnXmlTreeReplacesTheCurrentFileOnlyWhenItLoads)
{
    const std::filesystem::path current = AlarmFolder() / "127.0.0.1-admin.valarm";
    const std::string shipped = Read(current);
    ASSERT_FALSE(shipped.empty());

    EXPECT_EQ(Import("<AlarmTree><unclosed>"), -1);
    EXPECT_EQ(Read(current), shipped);
    // A package head whose fifth byte is not zero is no package: read as XML, it does not parse.
    std::string notPackage = Package({148, 248, 348, 448}, 448);
    notPackage[4] = 'x';
    EXPECT_EQ(Import(notPackage), -1);
    EXPECT_EQ(Read(current), shipped);
    EXPECT_FALSE(std::filesystem::exists(AlarmFolder() / kParts[0]));

    // The shipped tree with a comment added comes in whole, through no leftover temporary file.
    const std::string changed = shipped + "\n<!-- imported -->\n";
    EXPECT_EQ(Import(changed), 0);
    EXPECT_EQ(Read(current), changed);
    EXPECT_FALSE(std::filesystem::exists(AlarmFolder() / "127.0.0.1-admin.valarm.import"));
}

TEST_F(AlarmConfigFiles, ExportCopiesTheCurrentFileAndLeavesNothingWithoutOne)
{
    const std::filesystem::path chosen = site.folder / "exported.valarm";
    ASSERT_EQ(dialog->ExportAlarmFile(CString(chosen.wstring().c_str())), 0);
    EXPECT_EQ(Read(chosen), Read(AlarmFolder() / "127.0.0.1-admin.valarm"));

    std::filesystem::remove(chosen);
    host.login.userName = L"operator";  // no configuration of this login yet
    EXPECT_EQ(dialog->ExportAlarmFile(CString(chosen.wstring().c_str())), -1);
    EXPECT_FALSE(std::filesystem::exists(chosen));

    // Names from the login cannot lead the files out of the folder.
    host.login.userName = L"../../escaped";
    EXPECT_EQ(Import(Package({148, 248, 348, 448}, 448)), 0);
    EXPECT_FALSE(std::filesystem::exists(programFolder.parent_path() / "escaped.velaa"));
    EXPECT_FALSE(std::filesystem::exists(programFolder / "escaped.velaa"));
    int inside = 0;
    for (const auto& file : std::filesystem::directory_iterator(AlarmFolder()))
        inside += file.path().extension() == ".velaa" ? 1 : 0;
    EXPECT_EQ(inside, 4);
}

}  // namespace
