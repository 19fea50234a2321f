/*
 * Finds the number of a device-kind text by searching a fixed table row by row; a null pointer and
 * a text without a row both give 0.
 */
#include "model/DeviceKindCode.h"

#include <cstring>

int DeviceKindNumber(const char* code)
{
    if (code == nullptr)
        return 0;
    static constexpr struct {
        const char* text;
        int number;
    } kKinds[] = {{"dahua", 1}, {"hik", 2}, {"blue", 3}, {"kvdh", 4}, {"kvhk", 5}, {"dali", 6},
                  {"vl", 8},    {"xm", 9},  {"bk", 10},  {"qy", 11},  {"tvt", 12}};
    for (const auto& kind : kKinds)
        if (std::strcmp(code, kind.text) == 0)
            return kind.number;
    return 0;
}
