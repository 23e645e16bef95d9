#include "strip/strip.h"

int main(int argc, char** argv) { return zepra::strip::run(argc, argv); }
