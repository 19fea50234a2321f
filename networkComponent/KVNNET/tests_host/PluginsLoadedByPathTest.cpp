#include "SdkExports.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A host outside the program folder loads each plug-in by its path, as a host does, with no loader
// path and no vendor folder set; the plug-in must find its vendor library beside itself. This
// program links none of the vendor stand-ins, so nothing is found for it ahead of time.
struct HostedPlugin {
    const char* path;
    const char* address;
    std::int32_t port;
};

const HostedPlugin kPlugins[] = {
    {WRENPLUS_PATH, "192.168.1.64", 37777},
    {FINCHPLUS_PATH, "192.168.1.70", 6036},
    {LARKPLUS_PATH, "192.168.1.80", 37777},
    {ROOKPLUS_PATH, "192.168.1.90", 6002},
};

template <class Function>
Function Bind(void* library, const char* name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

TEST(PluginsLoadedByPath, EachPluginFindsItsVendorLibraryAndLogsIn)
{
    ASSERT_EQ(std::getenv("KVNNET_VENDOR_DIR"), nullptr);
    ASSERT_EQ(std::getenv("LD_LIBRARY_PATH"), nullptr);
    for (const HostedPlugin& plugin : kPlugins) {
        SCOPED_TRACE(plugin.path);
        void* library = dlopen(plugin.path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto init = Bind<decltype(&SDK_Init)>(library, "SDK_Init");
        auto login = Bind<decltype(&SDK_Login)>(library, "SDK_Login");
        auto logout = Bind<decltype(&SDK_Logout)>(library, "SDK_Logout");
        auto cleanUp = Bind<decltype(&SDK_CleanUp)>(library, "SDK_CleanUp");
        ASSERT_TRUE(init && login && logout && cleanUp);
        ASSERT_EQ(init(nullptr, 0, 0), 0);
        const std::int32_t handle = login(1, plugin.address, plugin.port, "admin", "admin123", nullptr, 0);
        EXPECT_GE(handle, 0) << "a negative login code: the vendor library was not found";
        if (handle >= 0)
            logout(handle);
        cleanUp();
    }
}

}  // namespace
