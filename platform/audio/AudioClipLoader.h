#pragma once
// Loads an MPEG audio file named by a "file://" address into a clip.
//
// Synchronous and throwing, so that the asynchronous load is one RunOnWorker around it: the
// decode is file work and belongs on a worker thread, the awaiter gets the clip or the exception.
#include <string>
#include <string_view>

#include "platform/audio/Mp3Decoder.h"

namespace Quorlin::Platform {

class AudioClipLoader {
public:
    // "file:///abs/path" or "file://localhost/abs/path", percent-escapes decoded. Throws
    // std::invalid_argument for any other address and Mp3DecodeError when the file cannot be
    // read or decoded. `progress` gets [0, 1] on the calling thread.
    static AudioClipPtr LoadFromFileUrl(std::string_view url, const Mp3Decoder::Progress& progress = {},
                                        const Mp3DecodeLimits& limits = {});

    // The local path of a file address (the rules above); throws std::invalid_argument.
    static std::string PathFromFileUrl(std::string_view url);
};

} // namespace Quorlin::Platform
