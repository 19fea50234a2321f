/*
 * Writes a Site.xml from a few counts: departments first, then devices with their channels and
 * alarm inputs. Names, ids and addresses are derived from the loop indexes, so equal counts give
 * an equal file. The counts are checked before the file is opened, so a refused request leaves an
 * existing one as it was.
 */
#include "SiteGenerator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

bool WriteGeneratedSite(const std::string& folder, const GeneratedSite& site, std::string* error)
{
    if (site.devices <= 0 || site.channels < site.devices || site.departments <= 0 || site.alarmInputs < 0 ||
        site.channels / site.devices > 256) {
        if (error != nullptr)
            *error = "devices, channels (at most 256 a device), departments and inputs out of range";
        return false;
    }
    const std::string path = folder + "/Site.xml";
    std::ofstream out(path);
    if (!out) {
        if (error != nullptr)
            *error = "cannot write " + path;
        return false;
    }
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Site>\n  <System mode=\"1\">\n"
           "    <Server index=\"0\" address=\"192.0.2.50\" first=\"9000\" second=\"0\" />\n  </System>\n";
    const int roots = std::min(site.departments, 10);
    for (int d = 1; d <= site.departments; ++d) {
        // The first departments, up to ten, are roots with parent 0, and the rest go round them in
        // turn: 11 goes under 1, 12 under 2.
        const int parent = d <= roots ? 0 : 1 + (d - 1) % roots;
        out << "  <Department id=\"" << d << "\" parent=\"" << parent << "\" code=\"D" << d << "\" name=\""
            << (parent == 0 ? "Region " : "Site ") << d << "\" />\n";
    }
    // Whole recorders of equal size, the remainder one channel each on the first ones.
    const int base = site.channels / site.devices;
    // For example, 10 channels on 3 devices give base 3 and extra 1, so the devices get 4, 3 and
    // 3.
    const int extra = site.channels % site.devices;
    for (int i = 0; i < site.devices; ++i) {
        const int number = 100000 + i;
        const int channels = base + (i < extra ? 1 : 0);
        const char* type = channels > 1 ? "NVR" : "IPC";
        out << "  <Device number=\"" << number << "\" department=\"" << 1 + i % site.departments << "\" name=\"" << type
            << " " << i + 1 << "\" type=\"" << type << "\" protocol=\"" << (i % 3 == 0 ? "dahua" : "hik")
            << "\" model=\"" << type << "-" << channels << "\" address=\"10." << (i >> 16) % 256 << "."
            << (i >> 8) % 256 << "." << i % 256 << "\" port=\"8000\" user=\"admin\" password=\"site\" >\n";
        // Device 100001 and channel 2 give id 100001002. Ids stay unique because a device has far
        // fewer than 1000 channels.
        for (int c = 0; c < channels; ++c)
            out << "    <Channel number=\"" << c << "\" id=\"" << static_cast<long long>(number) * 1000 + c
                << "\" name=\"Camera " << c + 1 << "\" />\n";
        for (int a = 0; a < site.alarmInputs; ++a)
            out << "    <AlarmIn number=\"" << a << "\" name=\"Input " << a + 1 << "\" />\n";
        out << "  </Device>\n";
    }
    out << "</Site>\n";
    // Closing flushes the buffer, so a write error that appears only then is still caught by the
    // test below.
    out.close();
    if (!out) {
        if (error != nullptr)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}
