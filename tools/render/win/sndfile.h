// The part of libsndfile's interface that the renderer uses, for Windows, where Debian has no
// build of the library: WAV files only (8-, 16-, 24- and 32-bit integers and 32- and 64-bit
// floats read; 32-bit floats written), on a file descriptor opened in binary mode.
#pragma once

#include <cstdint>

typedef int64_t sf_count_t;
typedef struct sf_private_tag SNDFILE;

struct SF_INFO {
  sf_count_t frames;
  int samplerate;
  int channels;
  int format;
  int sections;
  int seekable;
};

enum {
  SFM_READ = 0x10,
  SFM_WRITE = 0x20,
};

enum {
  SF_FORMAT_WAV = 0x010000,
  SF_FORMAT_PCM_16 = 0x0002,
  SF_FORMAT_PCM_24 = 0x0003,
  SF_FORMAT_PCM_32 = 0x0004,
  SF_FORMAT_PCM_U8 = 0x0005,
  SF_FORMAT_FLOAT = 0x0006,
  SF_FORMAT_DOUBLE = 0x0007,
  SF_FORMAT_SUBMASK = 0x0000FFFF,
  SF_FORMAT_TYPEMASK = 0x0FFF0000,
};

enum {
  SF_FALSE = 0,
  SF_TRUE = 1,
};

// Opens a WAV file on fd: to read (info is filled in), or to write (info gives the rate, the
// channels and SF_FORMAT_WAV | SF_FORMAT_FLOAT). Null on failure, with sf_strerror(nullptr)
// telling why. With closeDescriptor, sf_close, or the failed open, closes fd.
SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int closeDescriptor);
// Frames of interleaved samples read, or written, normalised to -1..1 as libsndfile does.
sf_count_t sf_readf_float(SNDFILE* file, float* frames, sf_count_t count);
sf_count_t sf_writef_float(SNDFILE* file, const float* frames, sf_count_t count);
// Completes a written file's header and closes; 0 on success, else an error number.
int sf_close(SNDFILE* file);
// What went wrong with file, or with the last open when file is null.
const char* sf_strerror(SNDFILE* file);
const char* sf_error_number(int error);
