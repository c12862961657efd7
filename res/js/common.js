// Helpers every local page uses. The native side calls page functions by their global names, so
// each page script declares its entry points as plain top-level functions.
'use strict';

const DEFAULT_AVATAR = 'img/avatar.png';

// window.external is only there inside the client; in a plain browser every call is a no-op.
function callNative(name, ...args) {
  const x = window.external;
  if (x && typeof x[name] === 'function') {
    x[name](...args.map((a) => (a === undefined || a === null ? '' : String(a))));
  }
}

function asText(value) {
  return value === undefined || value === null ? '' : String(value);
}

// Percent-encoded UTF-8 from the native side; a broken sequence is shown as it came.
function decodeText(value) {
  const text = asText(value);
  try {
    return decodeURIComponent(text);
  } catch (e) {
    return text;
  }
}

// The address for an <img> from a local path or an address: only file: and http(s), so no text
// from outside can make a picture run script (javascript:) or carry its own content (data:).
function pictureAddress(value) {
  const text = asText(value).trim();
  if (!text) return '';
  if (text.startsWith('/')) return 'file://' + text.split('/').map(encodeURIComponent).join('/');
  let url;
  try {
    url = new URL(text);
  } catch (e) {
    return '';
  }
  return ['file:', 'http:', 'https:'].includes(url.protocol) ? url.href : '';
}

// Shows a picture, falling back to the default one when it is missing or fails to load.
function setPicture(img, address, fallback = DEFAULT_AVATAR) {
  img.onerror = () => {
    img.onerror = null;
    img.src = fallback;
  };
  img.src = address || fallback;
}

function make(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}
