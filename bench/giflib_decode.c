/* The smallest whole program that decodes a GIF file with giflib: the
 * yardstick for the viewer's start-up (bench/startup.sh). */
#include <gif_lib.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: giflib_decode FILE.gif\n");
    return 2;
  }
  int error = 0;
  GifFileType* gif = DGifOpenFileName(argv[1], &error);
  if (gif == NULL) return 1;
  const int ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  DGifCloseFile(gif, &error);
  return ok ? 0 : 1;
}
