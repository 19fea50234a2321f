// A control file that forgot its registration entry.

extern "C" __attribute__((visibility("default"))) int NoRegisterAnswer()
{
    return 42;
}
