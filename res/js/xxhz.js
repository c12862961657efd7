// The new-message box: one row per sender with a count of unread messages.
'use strict';

const senderList = document.getElementById('senders');
const senderRows = new Map(); // uid -> { row, badge, count }

function viewOne(uid) {
  callNative('CB_ViewMsg', uid, 'viewone');
}

function firstSender() {
  const row = senderList.firstElementChild;
  return row ? row.dataset.uid : '';
}

// ---- Called by the native side ----

function addMessage(uid, name, picturePath) {
  const id = asText(uid);
  if (!id) return;
  const known = senderRows.get(id);
  if (known) {
    known.count += 1;
    known.badge.textContent = known.count > 99 ? '99+' : String(known.count);
    return;
  }
  const shownName = decodeText(name) || id;
  const row = make('li', 'popup-row');
  row.dataset.uid = id;
  row.tabIndex = 0;
  row.setAttribute('role', 'button');
  row.title = shownName;
  const picture = make('img', 'avatar');
  picture.alt = '';
  setPicture(picture, pictureAddress(picturePath));
  const badge = make('span', 'badge', '1');
  row.append(picture, make('span', 'name ellipsis', shownName), badge);
  row.addEventListener('click', () => viewOne(id));
  row.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      viewOne(id);
    }
  });
  senderList.append(row);
  senderRows.set(id, { row, badge, count: 1 });
  // The native side grows the window by one row for each new sender.
  callNative('CB_ResizeMdlg');
}

function deleteContact(uid) {
  const id = asText(uid);
  const known = senderRows.get(id);
  if (!known) return;
  known.row.remove();
  senderRows.delete(id);
}

function viewFirst() {
  const uid = firstSender();
  if (uid) viewOne(uid);
}

// ---- Wiring ----

document.getElementById('view-all').addEventListener('click', () => callNative('CB_ViewMsg', firstSender(), 'viewAll'));

document.getElementById('ignore').addEventListener('click', () => {
  callNative('CB_ViewMsg', '', 'ignore');
  senderList.replaceChildren();
  senderRows.clear();
});
