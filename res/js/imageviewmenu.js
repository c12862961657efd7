// The image viewer's menu: each button names an action of the viewer.
'use strict';

for (const button of document.querySelectorAll('[data-act]')) {
  button.addEventListener('click', () => callNative('CB_ImgView', '', button.dataset.act));
}
