// The tip window: a session notice, an update notice or a plain message.
'use strict';

const tipView = {
  titleBar: document.getElementById('title-bar'),
  title: document.getElementById('title'),
  text: document.getElementById('text'),
  buttons: document.getElementById('buttons'),
};

function tipButton(label, primary, action) {
  const button = make('button', primary ? 'btn btn-primary' : 'btn', label);
  button.type = 'button';
  button.addEventListener('click', action);
  return button;
}

function tipLine(className, text) {
  return make('div', className, text);
}

// ---- Called by the native side ----

function setInfo(a, b, c, d) {
  const kind = asText(c);
  const lines = [];
  let buttons;
  if (kind === '1') {
    tipView.title.textContent = '提示';
    lines.push(tipLine('tip-label', asText(a)), tipLine('', asText(b)));
    buttons = [tipButton('重新连接', true, () => callNative('CB_ReLogin'))];
  } else if (kind === '2') {
    tipView.title.textContent = '版本更新';
    lines.push(tipLine('tip-label', `发现新版本 ${asText(d)}`.trim()));
    if (asText(b)) lines.push(tipLine('', asText(b)));
    buttons = [
      tipButton('立即更新', true, () => callNative('CB_Update')),
      tipButton('以后再说', false, () => callNative('CB_HideTip')),
    ];
  } else {
    tipView.title.textContent = '提示';
    lines.push(tipLine('', asText(b)));
    buttons = [tipButton('确定', true, () => callNative('CB_HideTip'))];
  }
  tipView.text.replaceChildren(...lines);
  tipView.buttons.replaceChildren(...buttons);
  // Enter answers the notice with its first choice.
  buttons[0].focus();
}

// ---- Wiring ----

document.getElementById('close').addEventListener('click', () => callNative('CB_HideTip'));

// The window has no frame of its own: its title bar moves it through the native side.
let draggingTip = false;

tipView.titleBar.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || event.target.closest('button')) return;
  event.preventDefault();
  draggingTip = true;
  callNative('CB_MouseDown', event.clientX, event.clientY, 'tip');
});

document.addEventListener('mousemove', (event) => {
  if (!draggingTip) return;
  if (!(event.buttons & 1)) {
    // Released outside the window, where this page did not see it.
    draggingTip = false;
    callNative('CB_MouseUp', '');
    return;
  }
  callNative('CB_MouseMove', event.clientX, event.clientY, 'tip');
});

document.addEventListener('mouseup', () => {
  if (!draggingTip) return;
  draggingTip = false;
  callNative('CB_MouseUp', '');
});
