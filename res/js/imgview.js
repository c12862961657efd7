// The image viewer: one picture, fitted and centred, turned and scaled on the native side's word.
'use strict';

const MENU_ZONE = 60; // px at the bottom where the menu window appears
// Where the menu window hangs over this page: centred on the bottom edge, above it by MENU_ZONE.
const MENU_WIDTH = 280;
const MENU_HEIGHT = 50;
const SMALLEST_ZOOM = 0.05;
const LARGEST_ZOOM = 20;

const picture = document.getElementById('picture');
const pictureNote = document.getElementById('note');
// width, height: the picture's own size; room: the window's size the native side gives with it.
const view = { width: 0, height: 0, room: { width: 0, height: 0 }, fit: 1, zoom: 1, turn: 0 };
let drag = null; // screen position where the button went down
let menuShown = false;
let pointer = null; // the last position of the pointer in the page

function positiveNumber(text) {
  const n = Number.parseFloat(asText(text));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

function showNote(text) {
  pictureNote.textContent = text;
  pictureNote.hidden = !text;
}

// The scale at which the picture, as turned now, fits the window; never above its own size. The
// window may still be hidden, without its size, when the picture comes: the size it is given
// counts, and the window's own only when none was given.
function refit() {
  if (!view.width || !view.height) return;
  const sideways = Math.abs(view.turn / 90) % 2 === 1;
  const boxWidth = sideways ? view.height : view.width;
  const boxHeight = sideways ? view.width : view.height;
  const roomWidth = view.room.width || window.innerWidth;
  const roomHeight = view.room.height || window.innerHeight;
  view.fit = Math.min(1, roomWidth / boxWidth, roomHeight / boxHeight);
  render();
}

function render() {
  picture.style.width = `${view.width * view.fit}px`;
  picture.style.height = `${view.height * view.fit}px`;
  picture.style.transform = `translate(-50%, -50%) rotate(${view.turn}deg) scale(${view.zoom})`;
}

picture.addEventListener('load', () => {
  view.width = picture.naturalWidth;
  view.height = picture.naturalHeight;
  picture.hidden = false;
  showNote('');
  refit();
});

picture.addEventListener('error', () => {
  picture.hidden = true;
  showNote('图片加载失败');
});

// ---- Called by the native side ----

function changeImg(address, width, height) {
  const src = pictureAddress(address);
  view.width = 0;
  view.height = 0;
  view.room = { width: positiveNumber(width), height: positiveNumber(height) };
  view.zoom = 1;
  view.turn = 0;
  picture.hidden = true;
  if (!src) {
    picture.removeAttribute('src');
    showNote('无法显示这张图片');
    return;
  }
  showNote('正在加载…');
  picture.src = src;
}

function turnleft() {
  view.turn -= 90;
  refit();
}

function turnright() {
  view.turn += 90;
  refit();
}

function changeSize(factor, width, height, screenWidth, screenHeight) {
  const by = positiveNumber(factor);
  if (!by) return;
  view.zoom = Math.min(LARGEST_ZOOM, Math.max(SMALLEST_ZOOM, view.zoom * by));
  render();
}

// ---- Mouse and keys ----

function showMenu(shown) {
  if (shown === menuShown) return;
  menuShown = shown;
  callNative('CB_ImgView', '', shown ? 'showmenu' : 'hidemenu');
}

function overMenu(point) {
  const left = (window.innerWidth - MENU_WIDTH) / 2;
  const top = window.innerHeight - MENU_ZONE;
  return point.x >= left && point.x < left + MENU_WIDTH && point.y >= top && point.y < top + MENU_HEIGHT;
}

function closeViewer() {
  showMenu(false);
  callNative('CB_ImgView', '', 'close');
}

// The window itself zooms on the wheel; the page only keeps from scrolling.
document.addEventListener('wheel', (event) => event.preventDefault(), { passive: false });

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0) return;
  event.preventDefault();
  drag = { x: event.screenX, y: event.screenY };
  callNative('CB_MouseDown', '0', '0', 'imgdlg');
});

document.addEventListener('mousemove', (event) => {
  if (drag && event.buttons & 1) {
    callNative('CB_MouseMove', String(event.screenX - drag.x), String(event.screenY - drag.y), 'imgdlg');
  } else if (drag) {
    drag = null;
  }
  pointer = { x: event.clientX, y: event.clientY };
  showMenu(event.clientY >= window.innerHeight - MENU_ZONE);
});

document.addEventListener('mouseup', () => {
  if (!drag) return;
  drag = null;
  callNative('CB_MouseUp', '');
});

// Only a mouseout with nowhere to go inside the page is the pointer leaving the window. Leaving
// onto the menu keeps it: the menu window lies over this one.
document.addEventListener('mouseout', (event) => {
  if (event.relatedTarget) return;
  if (!pointer || !overMenu(pointer)) showMenu(false);
});

document.addEventListener('dblclick', closeViewer);

document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') closeViewer();
});
