// The image viewer's menu: each button names an action of the viewer.
'use strict';

for (const button of document.querySelectorAll('[data-act]')) {
  button.addEventListener('click', () => {
    // The menu goes with the viewer it belongs to.
    if (button.dataset.act === 'close') callNative('CB_ImgView', '', 'hidemenu');
    callNative('CB_ImgView', '', button.dataset.act);
  });
}
