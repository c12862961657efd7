// The screenshot toolbar: drawing tools and the undo, cancel and done actions.
'use strict';

const DEFAULT_WIDTH = 2;
const DEFAULT_COLOUR = '255,0,0';
const SHOW_PEN_BAR = 12;

const toolButtons = Array.from(document.querySelectorAll('[data-tool]'));

function chooseTool(button) {
  for (const other of toolButtons) other.setAttribute('aria-pressed', String(other === button));
  // Each tool starts from the default pen; the pen bar changes it afterwards.
  callNative('CB_CutPicDraw', DEFAULT_WIDTH, DEFAULT_COLOUR, button.dataset.tool);
  callNative('CB_CutPicDraw', 0, '', SHOW_PEN_BAR);
}

for (const button of toolButtons) button.addEventListener('click', () => chooseTool(button));

for (const button of document.querySelectorAll('[data-act]')) {
  button.addEventListener('click', () => callNative('CB_CutPicAct', button.dataset.act));
}
