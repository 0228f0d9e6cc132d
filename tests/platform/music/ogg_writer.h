// Writes Ogg Vorbis files for the tests with libvorbisenc.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace oggtest {

// A sine tone of `seconds` at `rate`, `channels` channels, amplitude 0.5.
inline std::vector<unsigned char> ToneOgg(int rate, int channels, double seconds, double hz = 440.0) {
  std::vector<unsigned char> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // An encoder that refuses these settings gives an empty vector, which the fixture checks for
  // before writing the file.
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) return out;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_page og;
  ogg_packet op;
  auto page = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  // A decoder needs the three Vorbis headers, in this order, before any audio. The flush after
  // them forces out the unfinished page, so the audio starts on a new one.
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  while (ogg_stream_flush(&os, &og)) page(og);
  const long frames = static_cast<long>(seconds * rate);
  long done = 0;
  bool eos = false;
  while (!eos) {
    // Half a second at 22050 Hz is 11025 frames: ten blocks of 1024 and one of 785.
    const long n = std::min(1024L, frames - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        // The phase comes from the frame's position in the whole tone, so the sine runs on without
        // a click between blocks.
        const float v =
            static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(done + i) / rate));
        for (int c = 0; c < channels; ++c) buf[c][i] = v;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      // Writing zero samples marks the end of the input. The encoder then flags its last packet,
      // and the page carrying that flag ends the outer loop.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          page(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  // Taken down in reverse order of set-up, since the block refers to the DSP state and that to the
  // info.
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace oggtest
