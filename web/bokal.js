// The page around the program: loads the build with threads where the page is cross-origin
// isolated (SharedArrayBuffer is there), else the one without; keeps PICT/ in IndexedDB;
// fits the screen to the window at a whole scale; lists the pictures for download.
'use strict';

const Files = '/files';  // the program's current folder, kept in IndexedDB
const canvas = document.getElementById('screen');
const messageBox = document.getElementById('message');

function showMessage(text) {
  messageBox.textContent = text;
  messageBox.style.display = text ? 'block' : 'none';
}
messageBox.addEventListener('click', () => showMessage(''));

// The largest whole scale at which 640x480 fits the window; at least 1.
function fit() {
  const scale = Math.max(1, Math.floor(Math.min(innerWidth / 640, innerHeight / 480)));
  canvas.style.width = canvas.width * scale + 'px';
  canvas.style.height = canvas.height * scale + 'px';
}
addEventListener('resize', fit);
fit();
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
canvas.focus();

function download(name, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// A 24-bit uncompressed Targa file as a PNG file, made by the browser.
function targaToPng(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const idLength = bytes[0], w = view.getUint16(12, true), h = view.getUint16(14, true);
  const top = (bytes[17] & 0x20) !== 0;
  if (bytes[2] !== 2 || bytes[16] !== 24 || bytes.length < 18 + idLength + w * h * 3)
    return Promise.reject(new Error('not a 24-bit Targa picture'));
  const image = new ImageData(w, h);
  let p = 18 + idLength;
  for (let y = 0; y < h; y++) {
    let q = (top ? y : h - 1 - y) * w * 4;
    for (let x = 0; x < w; x++, p += 3, q += 4) {
      image.data[q] = bytes[p + 2];
      image.data[q + 1] = bytes[p + 1];
      image.data[q + 2] = bytes[p];
      image.data[q + 3] = 255;
    }
  }
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  c.getContext('2d').putImageData(image, 0, 0);
  return new Promise((resolve) => c.toBlob(resolve, 'image/png'));
}

function readFile(path) { return FS.readFile(path); }

// The number of the next picture, as the counter file holds it: 0 without one, -1 when it
// is not two bytes.
function pictureCounter() {
  if (!FS.analyzePath(Files + '/PICT/pict_num.dat').exists) return 0;
  const b = readFile(Files + '/PICT/pict_num.dat');
  return b.length === 2 ? b[0] | (b[1] << 8) : -1;
}

// The pictures in PICT/, the newest number first; the one at the counter's number was broken
// off, and the next rendering replaces it.
function listPictures() {
  let names = [];
  try {
    names = FS.readdir(Files + '/PICT').filter((n) => /^pict\d{4}\.tga$/.test(n));
  } catch (e) {}
  names.sort().reverse();
  const next = pictureCounter();
  const list = document.getElementById('list');
  list.textContent = '';
  for (const tga of names) {
    const stem = tga.slice(0, -4), number = Number(stem.slice(4));
    const li = document.createElement('li');
    li.textContent = stem + (number === next ? ' (прервано)' : '');
    if (number === next) li.className = 'broken';
    const link = (label, make) => {
      const a = document.createElement('a');
      a.href = '#';
      a.textContent = label;
      a.addEventListener('click', (e) => {
        e.preventDefault();
        Promise.resolve(make()).then((r) => download(r.name, r.blob))
            .catch((err) => showMessage(stem + ': ' + err.message));
      });
      li.appendChild(a);
    };
    const path = Files + '/PICT/' + stem;
    link('Targa', () => ({name: tga, blob: new Blob([readFile(path + '.tga')])}));
    link('отчёт', () => ({name: stem + '.dat',
                          blob: new Blob([readFile(path + '.dat')], {type: 'text/plain'})}));
    link('PNG', () => targaToPng(readFile(path + '.tga'))
                         .then((blob) => ({name: stem + '.png', blob})));
    list.appendChild(li);
  }
  if (!names.length) list.innerHTML = '<li class="broken">пока нет</li>';
  document.getElementById('count').textContent = names.length ? '(' + names.length + ')' : '';
}

// Everything below the program's folder goes to IndexedDB; `done` after the write.
function saveFiles(done) {
  FS.syncfs(false, (err) => {
    if (err) showMessage('Файлы не сохранены в браузере: ' + err);
    if (done) done();
  });
}

var Module = {
  arguments: [location.search],
  threads: self.crossOriginIsolated === true,
  preRun: [() => {
    FS.mkdir(Files);
    FS.mount(IDBFS, {}, Files);
    FS.chdir(Files);
    Module.addRunDependency('files');
    FS.syncfs(true, (err) => {
      if (err) showMessage('Хранилище браузера недоступно: ' + err);
      listPictures();
      Module.removeRunDependency('files');
    });
  }],
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onMessage: showMessage,
  onScreenSize: fit,
  onPictures: () => saveFiles(() => { Module.picturesSaved = (Module.picturesSaved || 0) + 1;
                                       listPictures(); }),
  onExit: (status) => saveFiles(() => showMessage(
      'Программа завершена' + (status ? ' с ошибкой ' + status : '') +
      '. Чтобы начать снова, обновите страницу.')),
};

const script = document.createElement('script');
script.src = Module.threads ? 'bokal-threads.js' : 'bokal-single.js';
document.body.appendChild(script);
