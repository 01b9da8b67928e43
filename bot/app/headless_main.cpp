// corvaned: the world-keeper bot without a window and without Qt, for
// servers and the service manager.
#include "app/program.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, CProgram{"corvaned"});
}
