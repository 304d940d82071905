// Writes the small demo clips that the devserver serves and the media tests play: a landscape
// and a portrait VP8/WebM clip and a short Vorbis/Ogg tone, all from GStreamer's test sources.
//
//   quilta_media_clips <output folder>
//
// Each file is written beside its final name and renamed when complete, so an interrupted run
// never leaves a half-written clip under the final name.
#include "sanitizer_defaults.h"
#include <gst/gst.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct Clip {
    const char* name;
    const char* pipeline;  // "OUT" stands for the file sink
};

// Three seconds at 15 frames per second (the landscape one with a quiet tone); the tone alone
// lasts two seconds.
const Clip kClips[] = {
    {"demo-clip.webm",
     "videotestsrc num-buffers=45 pattern=smpte ! video/x-raw,width=320,height=180,framerate=15/1 "
     "! vp8enc deadline=1 ! webmmux name=mux ! OUT "
     "audiotestsrc num-buffers=130 freq=440 volume=0.2 ! audio/x-raw,rate=44100,channels=1 "
     "! audioconvert ! vorbisenc ! mux."},
    {"demo-portrait.webm",
     "videotestsrc num-buffers=45 pattern=ball ! video/x-raw,width=180,height=320,framerate=15/1 "
     "! vp8enc deadline=1 ! webmmux ! OUT"},
    {"demo-tone.ogg",
     "audiotestsrc num-buffers=86 freq=440 ! audio/x-raw,rate=44100,channels=1 ! audioconvert "
     "! vorbisenc ! oggmux ! OUT"},
};

bool writeClip(const Clip& clip, const std::filesystem::path& folder) {
    const std::filesystem::path target = folder / clip.name;
    const std::filesystem::path part = folder / (std::string(clip.name) + ".part");
    std::string description = clip.pipeline;
    description.replace(description.find("OUT"), 3, "filesink location=\"" + part.string() + "\"");

    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline || error) {
        std::fprintf(stderr, "quilta_media_clips: %s: %s\n", clip.name, error ? error->message : "no pipeline");
        if (error) g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                 GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
        GError* err = nullptr;
        gst_message_parse_error(msg, &err, nullptr);
        std::fprintf(stderr, "quilta_media_clips: %s: %s\n", clip.name, err ? err->message : "error");
        if (err) g_error_free(err);
    } else if (!msg) {
        std::fprintf(stderr, "quilta_media_clips: %s: no end of stream within 60 s\n", clip.name);
    }
    if (msg) gst_message_unref(msg);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);

    std::error_code ec;
    if (ok) {
        std::filesystem::rename(part, target, ec);
        ok = !ec;
        if (ec) std::fprintf(stderr, "quilta_media_clips: %s: %s\n", clip.name, ec.message().c_str());
    }
    if (!ok) std::filesystem::remove(part, ec);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: quilta_media_clip_writer FOLDER\n"
                        "Writes the short demo and test clips (video and sound) into FOLDER.\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "quilta_media_clip_writer: unknown option '%s' (try --help)\n", argv[1]);
        return 2;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    gst_init(&argc, &argv);
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "quilta_media_clips: %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const Clip& clip : kClips)
        if (!writeClip(clip, folder)) ++failures;
    return failures == 0 ? 0 : 1;
}
