// assetgen-speech: the speech helper assetgen starts (SpeechServer), a program of its own so that the
// processes it forks per phrase are small. Serves the socket on the file descriptor it is given.
#include "SpeechServer.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int fd = argc == 2 ? std::atoi(argv[1]) : -1;
    if (fd < 3) {
        std::fprintf(stderr, "assetgen-speech: started by assetgen only (it passes the socket)\n");
        return 2;
    }
    assetgen::SpeechServer::serve(fd);
}
