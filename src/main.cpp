// The program entry: hands the command line to the calculator.
#include "tervan.h"

int main(int argc, char** argv) { return TervanMain(argc, argv); }
