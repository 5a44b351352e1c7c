"""The frame loop in the page against the native program's, on one thread and on all: each
vessel rendered from a link in headless Chromium (the report's time of synthesis), then by
bokal-render with the same thread count, in turn; medians of each and of the ratios.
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


async def page_time(browser, url, vessel, threads):
    await browser.open(f'{url}?vessel={vessel}&threads={threads}&render')
    name = '/files/PICT/pict0000.dat'
    await browser.wait_for(f'Module.picturesSaved > 0 && FS.analyzePath("{name}").exists')
    report = (await browser.read_file(name)).decode()
    await browser.evaluate('indexedDB.deleteDatabase("/files")')
    return float(SECONDS.search(report).group(1))


def native_time(program, vessel, threads):
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([program, '--vessel', str(vessel), '--threads', str(threads), '--quiet',
                        '-o', f'{d}/p.tga'], check=True)
        with open(f'{d}/p.dat', encoding='utf-8') as f:
            return float(SECONDS.search(f.read()).group(1))


async def main(program, page, runs):
    server = serve.server(page, 0)
    loop = asyncio.get_running_loop()
    serving = loop.run_in_executor(None, server.serve_forever)
    url = f'http://127.0.0.1:{server.server_address[1]}/'
    async with cdp.Browser() as browser:
        await browser.open(url)
        cores = await browser.wait_for('navigator.hardwareConcurrency')
        print(f'| vessel | threads | native (ms) | page (ms) | page / native |')
        print(f'|---|---|---|---|---|')
        for threads in (1, cores):
            for vessel in (1, 2, 3, 4):
                web, native = [], []
                for _ in range(runs):
                    web.append(await page_time(browser, url, vessel, threads))
                    native.append(native_time(program, vessel, threads))
                ratios = [w / n for w, n in zip(web, native)]
                print(f'| {vessel} | {threads} | {1000 * statistics.median(native):.1f} | '
                      f'{1000 * statistics.median(web):.1f} | {statistics.median(ratios):.2f} |',
                      flush=True)
    server.shutdown()
    await serving


if __name__ == '__main__':
    asyncio.run(main(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 7))
