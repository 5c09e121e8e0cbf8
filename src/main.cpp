#include "engine/app/application.h"
#include "scene/scenes.h"

int main(int argc, char** argv) {
    td::AppSetup setup;
    setup.defaultDataDir = TD_DATA_DIR;
    setup.registerScenes = td::RegisterGameScenes;
    return td::Application::Main(argc, argv, setup);
}
