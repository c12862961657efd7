// The pen bar of the screenshot tool: line width and colour of the current drawing tool.
'use strict';

const TEXT_TOOL = '5';
const SET_PEN = 11;
// What a tool starts with, as the toolbar sets it when a tool is chosen.
const START_WIDTH = 2;
const START_COLOUR = '255,0,0';
const COLOURS = [
  ['红色', '255,0,0'], ['黄色', '255,204,0'], ['绿色', '0,170,68'], ['蓝色', '0,102,255'],
  ['紫色', '170,0,255'], ['青色', '0,187,204'], ['黑色', '0,0,0'], ['白色', '255,255,255'],
];

const penView = {
  widths: document.getElementById('widths'),
  fontLook: document.getElementById('font-look'),
  current: document.getElementById('current-colour'),
  palette: document.getElementById('palette'),
};
const widthButtons = Array.from(penView.widths.querySelectorAll('[data-width]'));
let penWidth = START_WIDTH;
let penColour = START_COLOUR;

function markPen() {
  for (const button of widthButtons) button.setAttribute('aria-pressed', String(Number(button.dataset.width) === penWidth));
  for (const swatch of penView.palette.children) swatch.setAttribute('aria-pressed', String(swatch.dataset.rgb === penColour));
  penView.current.style.background = `rgb(${penColour})`;
}

function setPen(width, colour) {
  penWidth = width;
  penColour = colour;
  markPen();
  callNative('CB_CutPicDraw', penWidth, penColour, SET_PEN);
}

for (const [name, rgb] of COLOURS) {
  const swatch = make('button', 'swatch');
  swatch.type = 'button';
  swatch.title = name;
  swatch.setAttribute('aria-label', name);
  swatch.dataset.rgb = rgb;
  swatch.style.background = `rgb(${rgb})`;
  swatch.addEventListener('click', () => setPen(penWidth, rgb));
  penView.palette.append(swatch);
}

for (const button of widthButtons) button.addEventListener('click', () => setPen(Number(button.dataset.width), penColour));

// ---- Called by the native side when the bar is shown for a tool ----

function initDrawPath(tool) {
  const isText = asText(tool).trim() === TEXT_TOOL;
  penView.widths.hidden = isText;
  penView.fontLook.hidden = !isText;
  penWidth = START_WIDTH;
  penColour = START_COLOUR;
  markPen();
}

markPen();
