#include "VelmoraMain.h"

#include "App/DesignPreview/DesignPreviewShotServer.h"

int main(int argc, char *argv[])
{
    // Before anything of the application exists: each shot is forked from here.
    if (DesignPreviewShotServer::requested(argc, argv))
        return DesignPreviewShotServer::serve(argv[0], VelmoraMain::main);
    return VelmoraMain::main(argc, argv);
}
