// render_image_compare ACTUAL.png EXPECTED.png [MAX MEAN [DIFF.png]]
// Prints the largest and the mean channel difference; exits 1 when they exceed the
// tolerances (default 0 and 0), writing the difference image when a path is given.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ImageCompare.h"

int main(int argc, char** argv) {
    using namespace lumetra;
    if (argc != 3 && argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s ACTUAL.png EXPECTED.png [MAX MEAN [DIFF.png]]\n", argv[0]);
        return 2;
    }
    std::string error;
    auto actual = ReadPng(argv[1], &error);
    auto expected = actual ? ReadPng(argv[2], &error) : std::nullopt;
    if (!actual || !expected) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    int maxTolerance = argc >= 5 ? std::atoi(argv[3]) : 0;
    double meanTolerance = argc >= 5 ? std::atof(argv[4]) : 0.0;
    ImageDifference d = CompareImages(*actual, *expected);
    if (!d.sameSize) {
        std::printf("size differs: %ux%u against %ux%u\n", actual->width, actual->height,
                    expected->width, expected->height);
        return 1;
    }
    std::printf("max difference %d, mean difference %.4f\n", d.max, d.mean);
    if (WithinTolerance(d, maxTolerance, meanTolerance)) return 0;
    if (argc == 6 && WritePng(argv[5], d.difference))
        std::printf("difference image written to %s\n", argv[5]);
    return 1;
}
