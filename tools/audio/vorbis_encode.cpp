/*
 * Encodes interleaved float samples to an Ogg Vorbis file. Samples pass from the analysis buffer
 * to blocks, from blocks to packets and from packets to Ogg pages, which are written as soon as
 * they are complete. Encoder holds the library state for the length of the call and clears it on
 * any exit, exceptions included. Write errors are remembered along the way and thrown at the end.
 */
#include "tools/audio/vorbis_encode.hpp"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace synth {
namespace {

// The libraries' state, cleared in the reverse order it was made whatever happens on the way.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Set once the matching init has succeeded, so the destructor does not clear state that was
    // never set up.
    bool dspReady = false, blockReady = false, streamReady = false;
    Encoder() {
        // These two inits cannot fail and so need no flag.
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (streamReady) ogg_stream_clear(&stream);
        if (blockReady) vorbis_block_clear(&block);
        if (dspReady) vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// Closes the file when an exception leaves the function; the normal path closes it by hand to see
// the result.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void writeOggVorbisFile(const std::string& path, const std::vector<float>& interleaved, int channels,
                        int sampleRate, float quality) {
    if (channels < 1 || channels > 2) throw std::runtime_error(path + ": clips are mono or stereo");
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, channels, sampleRate, quality) != 0)
        throw std::runtime_error(path + ": the Vorbis encoder takes no " + std::to_string(channels) +
                                 "-channel audio at " + std::to_string(sampleRate) + " Hz, quality " +
                                 std::to_string(quality));
    if (vorbis_analysis_init(&e.dsp, &e.info) != 0 || vorbis_block_init(&e.dsp, &e.block) != 0)
        throw std::runtime_error(path + ": the Vorbis encoder cannot start");
    e.dspReady = e.blockReady = true;
    // One stream per file, so a fixed serial number will do, and it does not vary the output
    // between runs.
    if (ogg_stream_init(&e.stream, 0x53545259) != 0) throw std::runtime_error(path + ": no Ogg stream");
    e.streamReady = true;

    // Opened after the encoder has accepted the settings, so a refused quality or rate does not
    // empty an existing file.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error(path + ": cannot be written");
    // Once a write fails this stays false, and the && skips the writes that follow.
    bool written = true;
    // A page points into the stream's own memory and must be written before the next call on that
    // stream.
    auto writePage = [&](const ogg_page& page) {
        written = written && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file.get()) ==
                                 static_cast<size_t>(page.header_len);
        written = written && std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file.get()) ==
                                 static_cast<size_t>(page.body_len);
    };

    // The three headers; the first page holds the identification header alone, and the audio
    // starts on a page of its own.
    ogg_packet ident, comments, setup;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &ident, &comments, &setup);
    // Vorbis requires this order: identification, comments, setup.
    ogg_stream_packetin(&e.stream, &ident);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &setup);
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page) != 0) writePage(page);

    // An incomplete last frame is dropped by the division.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    constexpr size_t kPiece = 4096;
    for (size_t at = 0;; at += kPiece) {
        // The test keeps the unsigned subtraction from wrapping. 10000 frames go in as 4096, 4096,
        // 1808 and finally 0; an empty clip starts with the 0.
        const size_t n = at < frames ? std::min(kPiece, frames - at) : 0;
        if (n > 0) {
            // The library wants one array per channel, so the samples are taken apart here: in
            // stereo, frame 5 on the right comes from index 11.
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        interleaved[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        }
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));  // 0: the end of the clip
        // Drained after each piece. The encoder looks ahead, so a piece may give no block or
        // several.
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            // No packet is asked for here, because the bitrate manager hands them out below.
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
                ogg_stream_packetin(&e.stream, &packet);
                while (ogg_stream_pageout(&e.stream, &page) != 0) writePage(page);
            }
        }
        // Leaves only after the drain, as the closing 0 releases the last blocks.
        if (n == 0) break;
    }
    while (ogg_stream_flush(&e.stream, &page) != 0) writePage(page);
    // fflush brings out errors that buffering has hidden so far, such as a full disk.
    if (!written || std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw std::runtime_error(path + ": cannot be written");
    // release() gives up ownership first, so the deleter does not close the file a second time.
    if (std::fclose(file.release()) != 0) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace synth
