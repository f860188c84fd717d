#include "VelmoraMain.h"

int main(int argc, char *argv[])
{
    return VelmoraMain::main(argc, argv);
}
