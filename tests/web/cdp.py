"""A headless Chromium driven over the DevTools protocol: pages, script, real input events.
Debian's chromium and python3-websockets; no browser is downloaded."""
import asyncio
import base64
import json
import os
import re
import shutil
import subprocess
import tempfile

import websockets

CHROMIUM = shutil.which('chromium') or '/usr/bin/chromium'


class Browser:
    """One Chromium with a fresh profile and one page of `width` x `height` CSS pixels."""

    def __init__(self, width=640, height=480):
        self.width, self.height = width, height

    async def __aenter__(self):
        self.profile = tempfile.mkdtemp(prefix='bokal-chromium-')
        args = [CHROMIUM, '--headless=new', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run',
                '--disable-gpu', '--disable-quic', '--no-default-browser-check',
                '--autoplay-policy=no-user-gesture-required',
                f'--user-data-dir={self.profile}', '--remote-debugging-port=0',
                f'--window-size={self.width},{self.height}', 'about:blank']
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        url = await asyncio.wait_for(asyncio.get_running_loop().run_in_executor(
            None, self._devtools_url), 30)
        port = re.search(r':(\d+)/', url).group(1)
        targets = await asyncio.get_running_loop().run_in_executor(None, self._targets, port)
        page = next(t for t in targets if t['type'] == 'page')
        self.socket = await websockets.connect(page['webSocketDebuggerUrl'], max_size=None)
        self.next_id = 0
        self.pending = {}
        self.console = []
        self.reader = asyncio.create_task(self._read())
        await self.send('Runtime.enable')
        await self.send('Page.enable')
        await self.send('Emulation.setDeviceMetricsOverride', width=self.width,
                        height=self.height, deviceScaleFactor=1, mobile=False)
        return self

    async def __aexit__(self, *exc):
        self.reader.cancel()
        await self.socket.close()
        self.process.kill()
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _devtools_url(self):
        for line in self.process.stderr:
            m = re.search(rb'DevTools listening on (ws://\S+)', line)
            if m:
                return m.group(1).decode()
        raise RuntimeError('chromium did not start')

    @staticmethod
    def _targets(port):
        import urllib.request
        with urllib.request.urlopen(f'http://127.0.0.1:{port}/json/list') as r:
            return json.load(r)

    async def _read(self):
        async for text in self.socket:
            msg = json.loads(text)
            if 'id' in msg:
                self.pending.pop(msg['id']).set_result(msg)
            elif msg.get('method') == 'Runtime.consoleAPICalled':
                self.console.append(' '.join(str(a.get('value', a.get('description', '')))
                                             for a in msg['params']['args']))
            elif msg.get('method') == 'Runtime.exceptionThrown':
                self.console.append(str(msg['params']['exceptionDetails']))

    async def send(self, method, **params):
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.pending[self.next_id] = future
        await self.socket.send(json.dumps({'id': self.next_id, 'method': method,
                                           'params': params}))
        msg = await future
        if 'error' in msg:
            raise RuntimeError(f'{method}: {msg["error"]}')
        return msg['result']

    async def evaluate(self, expression):
        """The value of a script expression in the page (a promise is awaited)."""
        r = await self.send('Runtime.evaluate', expression=expression, awaitPromise=True,
                            returnByValue=True)
        if 'exceptionDetails' in r:
            raise RuntimeError(f'{expression}: {r["exceptionDetails"]}')
        return r['result'].get('value')

    async def wait_for(self, expression, timeout=60, poll=0.05):
        """Waits until the expression is true in the page; its value."""
        deadline = asyncio.get_running_loop().time() + timeout
        while True:
            try:
                value = await self.evaluate(expression)
            except RuntimeError:
                value = None
            if value:
                return value
            if asyncio.get_running_loop().time() > deadline:
                raise TimeoutError(f'{expression} did not come true in {timeout} s; '
                                   f'console: {self.console[-10:]}')
            await asyncio.sleep(poll)

    async def open(self, url):
        await self.send('Page.navigate', url=url)

    async def click(self, x, y, button='left'):
        """A real click at (x, y) of the page's CSS pixels."""
        await self.send('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)
        await self.send('Input.dispatchMouseEvent', type='mousePressed', x=x, y=y,
                        button=button, clickCount=1)
        await self.send('Input.dispatchMouseEvent', type='mouseReleased', x=x, y=y,
                        button=button, clickCount=1)

    async def key(self, key, code, text='', vk=0):
        """A key pressed and released: `key` and `code` as the browser names them, `text`
        what it types."""
        down = dict(type='keyDown' if text else 'rawKeyDown', key=key, code=code,
                    windowsVirtualKeyCode=vk)
        if text:
            down['text'] = text
        await self.send('Input.dispatchKeyEvent', **down)
        await self.send('Input.dispatchKeyEvent', type='keyUp', key=key, code=code,
                        windowsVirtualKeyCode=vk)

    async def read_file(self, path):
        """A file of the page's program, as bytes."""
        data = await self.evaluate(
            f'(() => {{ const b = FS.readFile({json.dumps(path)}); let s = "";'
            f' for (let i = 0; i < b.length; i += 8192)'
            f' s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));'
            f' return btoa(s); }})()')
        return base64.b64decode(data)
