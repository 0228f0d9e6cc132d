// The Ogg Vorbis players the music player drives, built into the program
// over libvorbisfile. A player is reached through its table of entries; the
// music player relies on the positions of open, play, stop, prepare, loop
// count and destroy.
#pragma once

class cOggPlayer {
 public:
  // 0: reads the whole file (stored path form) and gets ready to play it.
  virtual bool Open(const char* path) = 0;
  // 1: plays from where it stands (the start after an open).
  virtual void Play() = 0;
  // 2
  virtual void Stop() = 0;
  // 3: stops and lets go of the file; called before every open.
  virtual void Prepare() = 0;
  // 4: repeats after the first pass; kOggLoopForever for no end.
  virtual void SetLoopCount(int count) = 0;
  // 5: hundredths of a decibel, 0 full.
  virtual void SetVolume(int hundredthsDb) = 0;
  // 6, 7: holds the song where it is, and goes on from there.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // 8: true from play until stop, or until the last pass has ended.
  virtual bool IsPlaying() = 0;
  // 9
  virtual void Destroy() = 0;

 protected:
  ~cOggPlayer() = default;
};

constexpr int kOggLoopForever = 2147483647;

// A new player; null when there is no memory for one.
cOggPlayer* CreateOggPlayer();
