#include "platform/videocard.h"

#include <cstddef>

#include "platform/bios.h"

namespace {
VideoCard card;
bool installed = false;
}

VideoCard& Card() {
  if (!installed) InstallCard(VideoCard());
  return card;
}

void InstallCard(const VideoCard& capabilities) {
  const uint32_t changes = card.Changes;
  card = VideoCard();
  card.Changes = changes;  // keeps counting, so a host sees the new card as a change
  card.HasVbe = capabilities.HasVbe;
  card.VbeVersion = capabilities.VbeVersion;
  card.MemoryBlocks = capabilities.MemoryBlocks;
  card.Modes = capabilities.Modes;
  card.ModeListInBlock = capabilities.ModeListInBlock;
  card.Memory.assign(size_t(card.MemoryBlocks) * 65536, 0);
  card.Vga.assign(640 * 480, 0);
  installed = true;
  REGS r;  // text mode 3: a blank screen, the cursor at the top left
  r.ax = 0x0003;
  int10(r);
}
