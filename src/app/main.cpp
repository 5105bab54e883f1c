/*
 * Hands the arguments on unchanged and returns the resulting exit status.
 */
#include "app/host_entry.h"

int main(int argc, char** argv) { return vistaro::host_main(argc, argv); }
