// corvane: the world-keeper bot in its window, or any mode of corvaned.
#include "app/program.h"
#include "app/window_app.h"

int main(int argc, char** argv) {
  return RunProgram(argc, argv, CProgram{"corvane", &RunWindow});
}
