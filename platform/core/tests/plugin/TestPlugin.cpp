// A small shared object the library tests load, shaped like the project's controls.

extern "C" __attribute__((visibility("default"))) int PluginAnswer(int value)
{
    return value * 2 + 1;
}

extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    return 0;
}
