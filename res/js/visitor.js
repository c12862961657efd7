// The visitor popup: the latest visitors with their address and place.
'use strict';

const MOST_VISITORS = 3; // the window has room for three rows
const visitorList = document.getElementById('visitors');

// "id||address||place" records, each ending in "**".
function parseVisitors(text) {
  return asText(text)
    .split('**')
    .map((item) => {
      const [id = '', address = '', place = ''] = item.split('||');
      return { id: id.trim(), address: address.trim(), place: place.trim() };
    })
    .filter((v) => v.id)
    .slice(-MOST_VISITORS);
}

function visitorRow(visitor) {
  const row = make('li', 'popup-row');
  row.dataset.id = visitor.id;
  row.tabIndex = 0;
  row.setAttribute('role', 'button');
  row.title = [visitor.place, visitor.address].filter(Boolean).join(' ');
  row.append(make('span', 'place ellipsis', visitor.place || '未知地区'), make('span', 'address ellipsis', visitor.address));
  const open = () => callNative('CB_Visitor', visitor.id, 'viewone');
  row.addEventListener('click', open);
  row.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      open();
    }
  });
  return row;
}

// ---- Called by the native side: the whole current list ----

function addVisitor(text) {
  visitorList.replaceChildren(...parseVisitors(text).map(visitorRow));
}

document.getElementById('close').addEventListener('click', () => callNative('CB_Visitor', '', 'close'));
