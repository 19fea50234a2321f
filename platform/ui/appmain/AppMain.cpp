// The program's main: the application object's InitInstance, message loop and ExitInstance.

#include "mfc/WinApp.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
