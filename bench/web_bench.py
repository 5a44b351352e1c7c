"""The frame loop in the page against the native program's, on one thread and on all: each
vessel rendered again and again in one page of headless Chromium (the report's time of
synthesis; the first rendering, while the browser still compiles the program's hot code, is
left out), and as often by bokal-render with the same thread count, in turn; medians of each
and of the ratios, pair by pair. The page is served cross-origin isolated (its build with
threads) for one thread and for all, and not isolated (its build without) for one.
Usage: bench/web_bench.py BOKAL-RENDER PAGE-FOLDER [RUNS] (scripts/web.sh --build-only first)"""
import asyncio
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'tests', 'web'))
import cdp  # noqa: E402
import serve  # noqa: E402

SECONDS = re.compile(r'= ([0-9.e+-]+) секунд')
RENDER_BUTTON = (107, 331)  # «Синтез изображения» in window 1, at scale 1
PICT = '/files/PICT'


async def report_time(browser, number):
    name = f'{PICT}/pict{number:04d}.dat'
    await browser.wait_for(f'Module.picturesSaved > {number} && FS.analyzePath("{name}").exists')
    return float(SECONDS.search((await browser.read_file(name)).decode()).group(1))


async def times(browser, url, program, vessel, threads, runs):
    """The link renders the vessel once; a key returns to the desktop, whose button renders it
    `runs` times more, each time followed by bokal-render. The page's times and the native."""
    await browser.open(f'{url}?vessel={vessel}&threads={threads}&render')
    await report_time(browser, 0)
    web, native = [], []
    for number in range(1, runs + 1):
        await browser.key('x', 'KeyX', 'x', 88)
        await browser.wait_for('document.getElementById("screen").width == 640')
        await asyncio.sleep(0.2)
        await browser.click(*RENDER_BUTTON)
        web.append(await report_time(browser, number))
        native.append(native_time(program, vessel, threads))
    await browser.evaluate('indexedDB.deleteDatabase("/files")')
    return web, native


def native_time(program, vessel, threads):
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([program, '--vessel', str(vessel), '--threads', str(threads), '--quiet',
                        '-o', f'{d}/p.tga'], check=True)
        with open(f'{d}/p.dat', encoding='utf-8') as f:
            return float(SECONDS.search(f.read()).group(1))


async def main(program, page, runs):
    """The cross-origin-isolated page (the build with threads) on one thread and on all, then
    the page that is not isolated (the build without threads), which renders on one."""
    servers = {isolated: serve.server(page, 0, isolated) for isolated in (True, False)}
    loop = asyncio.get_running_loop()
    serving = [loop.run_in_executor(None, s.serve_forever) for s in servers.values()]
    url = {isolated: f'http://127.0.0.1:{s.server_address[1]}/' for isolated, s in servers.items()}
    async with cdp.Browser() as browser:
        await browser.open(url[True])
        cores = await browser.wait_for('navigator.hardwareConcurrency')
        print('| vessel | threads | page | native (ms) | page (ms) | page / native |')
        print('|---|---|---|---|---|---|')
        for isolated, threads in ((True, 1), (True, cores), (False, 1)):
            for vessel in (1, 2, 3, 4):
                web, native = await times(browser, url[isolated], program, vessel, threads, runs)
                ratios = [w / n for w, n in zip(web, native)]
                print(f'| {vessel} | {threads} | {"isolated" if isolated else "not isolated"} | '
                      f'{1000 * statistics.median(native):.1f} | '
                      f'{1000 * statistics.median(web):.1f} | {statistics.median(ratios):.2f} |',
                      flush=True)
    for s in servers.values():
        s.shutdown()
    await asyncio.gather(*serving)


if __name__ == '__main__':
    asyncio.run(main(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 7))
