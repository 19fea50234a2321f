// The source the shared precompiled headers are built beside; it has nothing of its own.
int main() { return 0; }
