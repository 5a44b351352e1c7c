"""The page in headless Chromium with real input events (DevTools protocol): it loads, a click
renders the start vessel, a link renders the wine glass, a key breaks a rendering off,
Cyrillic typed reaches an edit line, and a page that is not cross-origin isolated renders on
one thread. The pictures are read back from the page and set against the pinned ones.
Usage: page_test.py PAGE-FOLDER FONTS.cpp [unittest arguments]; exits with 77 (skipped) when
the page is not built or Chromium is missing."""
import asyncio
import hashlib
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import cdp  # noqa: E402
import serve  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE, FONTS = (sys.argv[1:3] + [None, None])[:2]
SKIPPED = 77

# The pinned pictures, by name: the SHA-256 of each case's Targa file.
with open(os.path.join(HERE, '..', 'support', 'pins.h')) as f:
    PINS = dict(re.findall(r'\{"(\w+)",\s*"[^"]*",\s*"([0-9a-f]{64})"\}', f.read()))

# Window 1 as wins.dat lays it out, at scale 1 in a 640x480 page: the centres of items.
RENDER_BUTTON = (107, 331)  # «Синтез изображения»
FACETS_EDIT = (167, 195)    # «Число граней»
FACETS_EDIT_RECT = (136, 189, 64, 14)
PICT = '/files/PICT'


def glyphs():
    """The 8x8 font of the page, one list of 8 row bytes per code page 866 byte."""
    with open(FONTS) as f:
        text = f.read()
    table = text[text.index('Font8x8'):text.index('Font8x16')]
    rows = re.findall(r'\{((?:0x[0-9A-Fa-f]{2},?\s*){8})\}', table)
    return [[int(v, 16) for v in re.findall(r'0x([0-9A-Fa-f]{2})', r)] for r in rows]


class PageTest(unittest.TestCase):
    def run_page(self, steps, isolated=True):
        async def go():
            server = serve.server(PAGE, 0, isolated)
            loop = asyncio.get_running_loop()
            serving = loop.run_in_executor(None, server.serve_forever)
            try:
                async with cdp.Browser() as browser:
                    self.url = f'http://127.0.0.1:{server.server_address[1]}/'
                    await asyncio.wait_for(steps(browser), 240)
            finally:
                server.shutdown()
                await serving
        asyncio.run(go())

    async def ready(self, b, query=''):
        await b.open(self.url + query)
        await b.wait_for('typeof Module === "object" && Module.calledRun === true')
        # The desktop is drawn once window 1 is on the canvas (its grey frame).
        await b.wait_for('document.getElementById("screen").getContext("2d")'
                         '.getImageData(10, 10, 1, 1).data[0] > 0')

    async def picture(self, b, number=0):
        name = f'{PICT}/pict{number:04d}.tga'
        await b.wait_for(f'Module.picturesSaved > 0 && FS.analyzePath("{name}").exists')
        return hashlib.sha256(await b.read_file(name)).hexdigest()

    def test_click_renders_the_start_vessel(self):
        async def steps(b):
            await self.ready(b)
            self.assertTrue(await b.evaluate('crossOriginIsolated'))
            self.assertGreater(await b.evaluate('Module.frameThreads'), 1)
            await b.click(*RENDER_BUTTON)
            self.assertEqual(await self.picture(b), PINS['v3'])
            counter = await b.read_file(f'{PICT}/pict_num.dat')
            self.assertEqual(counter, b'\x01\x00')
            # Offered for download as Targa, report and PNG.
            links = await b.evaluate('[...document.querySelectorAll("#list a")]'
                                     '.map(a => a.textContent)')
            self.assertEqual(links, ['Targa', 'отчёт', 'PNG'])
        self.run_page(steps)

    def test_link_renders_the_wine_glass(self):
        async def steps(b):
            await self.ready(b, '?vessel=2&render')
            self.assertEqual(await self.picture(b), PINS['v2'])
        self.run_page(steps)

    def test_pictures_stay_across_reloads(self):
        async def steps(b):
            await self.ready(b, '?vessel=1&render')
            self.assertEqual(await self.picture(b), PINS['v1'])
            await self.ready(b, '?vessel=2&render')
            # The counter came back from IndexedDB: the next picture has the next number.
            self.assertEqual(await self.picture(b, 1), PINS['v2'])
            self.assertEqual(await b.read_file(f'{PICT}/pict_num.dat'), b'\x02\x00')
        self.run_page(steps)

    def test_a_bad_link_is_named_and_the_desktop_starts(self):
        async def steps(b):
            await self.ready(b, '?vessel=7&render')
            message = await b.wait_for('document.getElementById("message").textContent')
            self.assertIn("wrong value '7' for --vessel", message)
            await asyncio.sleep(1)
            self.assertFalse(await b.evaluate(f'FS.analyzePath("{PICT}").exists'))
        self.run_page(steps)

    def test_a_key_breaks_a_rendering_off(self):
        async def steps(b):
            # Four times the size on one thread: long enough to be broken off.
            await self.ready(b, '?scale=4&threads=1')
            await b.click(*RENDER_BUTTON)
            await b.wait_for(f'FS.analyzePath("{PICT}").exists && FS.readdir("{PICT}")'
                             '.some(n => n.startsWith(".bokal-tmp"))')
            await asyncio.sleep(0.3)
            await b.key('x', 'KeyX', 'x', 88)
            await b.wait_for('Module.picturesSaved > 0')
            size = len(await b.read_file(f'{PICT}/pict0000.tga'))
            self.assertLess(size, 18 + 3 + 800 * 1920 * 3)
            self.assertFalse(await b.evaluate(f'FS.analyzePath("{PICT}/pict_num.dat").exists'))
            self.assertIn('прервано', await b.evaluate('document.getElementById("list")'
                                                       '.textContent'))
        self.run_page(steps)

    def test_cyrillic_typed_into_an_edit_line(self):
        async def steps(b):
            await self.ready(b)
            # Keys typed before the click has reached the line would go to the desktop, so the
            # keys wait, as a user does, until the line takes them: the mouse pointer, drawn
            # where it was moved, is hidden while the keys go to the line.
            under = (f'document.getElementById("screen").getContext("2d")'
                     f'.getImageData({FACETS_EDIT[0]}, {FACETS_EDIT[1]}, 16, 16).data.join()')
            await b.evaluate(f'window.unpointed = {under}')
            await b.send('Input.dispatchMouseEvent', type='mouseMoved', x=FACETS_EDIT[0],
                         y=FACETS_EDIT[1])
            await b.wait_for(f'{under} !== window.unpointed')
            await b.click(*FACETS_EDIT)
            await b.wait_for(f'{under} === window.unpointed')
            for _ in range(4):
                await b.key('Backspace', 'Backspace', vk=8)
            await b.key('ж', 'Semicolon', 'ж', 186)
            await b.key('д', 'KeyL', 'д', 76)
            x, y, w, h = FACETS_EDIT_RECT
            line = (f'[...document.getElementById("screen").getContext("2d")'
                    f'.getImageData({x}, {y}, {w}, {h}).data]')
            # The keys reach the program at its next poll, on a busy machine later: the line is
            # looked at again until it shows them, for ten seconds at the most.
            shown = False
            for _ in range(100):
                shown = self.shows(await b.evaluate(line), w, h, [0xA6, 0xA4])
                if shown:
                    break
                await asyncio.sleep(0.1)
            self.assertTrue(shown, 'the edit line does not show «жд» in code page 866')
        self.run_page(steps)

    def test_a_page_not_isolated_renders_on_one_thread(self):
        async def steps(b):
            await self.ready(b)
            self.assertFalse(await b.evaluate('crossOriginIsolated'))
            self.assertEqual(await b.evaluate('Module.frameThreads'), 1)
            await b.click(*RENDER_BUTTON)
            self.assertEqual(await self.picture(b), PINS['v3'])
        self.run_page(steps, isolated=False)

    @staticmethod
    def shows(rgba, w, h, codes):
        """Whether the glyphs of `codes` stand side by side somewhere in the picture, in a
        colour of their own on a background."""
        font = glyphs()
        colour = lambda x, y: tuple(rgba[4 * (y * w + x):4 * (y * w + x) + 3])
        for y0 in range(h - 7):
            for x0 in range(w - 8 * len(codes) + 1):
                ink, paper = set(), set()
                for i, code in enumerate(codes):
                    for r in range(8):
                        for c in range(8):
                            on = font[code][r] & (0x80 >> c)
                            (ink if on else paper).add(colour(x0 + 8 * i + c, y0 + r))
                if len(ink) == 1 and len(paper) == 1 and ink != paper:
                    return True
        return False


if __name__ == '__main__':
    if not PAGE or not os.path.exists(os.path.join(PAGE, 'bokal-single.js')) or \
            not os.path.exists(cdp.CHROMIUM):
        print(f'skipped: the page is not built in {PAGE} (scripts/web.sh --build-only) '
              'or chromium is missing')
        sys.exit(SKIPPED)
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
