// The settings panel of the main page: nickname, logo (one of the preset pictures) and the four
// notification switches. Saving tells the client too, which keeps its own copy of the switches.
'use strict';

(function () {
  const { api, el, avatar } = Q;
  const $ = (id) => document.getElementById(id);
  const NICKNAME_BYTES = 64; // the service's limit, in UTF-8 bytes

  // The switches are "1", "2" or "3". A sound plays only for "2"; the visitor notice shows for
  // anything but "1". A checkbox keeps the stored value while its meaning is unchanged.
  const soundOn = (v) => v === '2';
  const visitPopupOn = (v) => v !== '1';
  function fromCheckbox(checked, old, isOn, onValue, offValue) {
    return checked === isOn(old) ? old : (checked ? onValue : offValue);
  }

  let avatars = null; // [{name, logo}] once loaded
  let chosenLogo = null; // preset name picked in this opening of the panel

  function currentPresetName() {
    const hit = (avatars || []).find((a) => a.logo === Chat.me.logo);
    return hit ? hit.name : null;
  }

  function renderAvatars() {
    const grid = $('avatar-grid');
    if (!avatars) {
      grid.replaceChildren(el('span', { class: 'muted', text: '正在读取头像…' }));
      return;
    }
    const selected = chosenLogo ?? currentPresetName();
    grid.replaceChildren(...avatars.map((a) => el('button', {
      type: 'button',
      class: 'avatar-choice',
      title: a.name,
      'aria-pressed': a.name === selected ? 'true' : 'false',
      dataset: { name: a.name },
      onclick: () => { chosenLogo = a.name; renderAvatars(); },
    }, [avatar(a.logo, a.name, 44)])));
    if (!avatars.length) grid.append(el('span', { class: 'muted', text: '没有可选的头像' }));
  }

  function fill() {
    const me = Chat.me;
    chosenLogo = null;
    $('set-nickname').value = me.nickname || '';
    $('set-msgSound').checked = soundOn(String(me.msgSound));
    $('set-msgPopup').value = ['1', '2', '3'].includes(String(me.msgPopup)) ? String(me.msgPopup) : '2';
    $('set-visitSound').checked = soundOn(String(me.visitSound));
    $('set-visitPopup').checked = visitPopupOn(String(me.visitPopup));
    $('settings-error').textContent = '';
    renderAvatars();
  }

  function open() {
    if (!Chat.me) return;
    fill();
    $('settings').hidden = false;
    $('set-nickname').focus();
    if (!avatars) {
      api.get('/chat/api/avatars')
        .then((list) => { avatars = (Array.isArray(list) ? list : []).filter((a) => a && a.name); renderAvatars(); })
        .catch((e) => { $('settings-error').textContent = '头像列表读取失败：' + e.message; });
    }
  }

  function close() {
    $('settings').hidden = true;
  }

  // What the form asks for, as the fields that differ from the stored settings.
  function changes() {
    const me = Chat.me;
    const wanted = {
      nickname: $('set-nickname').value.trim(),
      msgSound: fromCheckbox($('set-msgSound').checked, String(me.msgSound), soundOn, '2', '1'),
      msgPopup: $('set-msgPopup').value,
      visitSound: fromCheckbox($('set-visitSound').checked, String(me.visitSound), soundOn, '2', '1'),
      visitPopup: fromCheckbox($('set-visitPopup').checked, String(me.visitPopup), visitPopupOn, '2', '1'),
    };
    const out = {};
    for (const [k, v] of Object.entries(wanted)) if (v !== String(me[k] ?? '')) out[k] = v;
    if (chosenLogo !== null && chosenLogo !== currentPresetName()) out.logo = chosenLogo;
    return out;
  }

  async function save(e) {
    e.preventDefault();
    const err = $('settings-error');
    err.textContent = '';
    const fields = changes();
    if ('nickname' in fields && !fields.nickname) {
      err.textContent = '昵称不能为空';
      return;
    }
    if ('nickname' in fields && new TextEncoder().encode(fields.nickname).length > NICKNAME_BYTES) {
      err.textContent = '昵称太长：最多 64 字节（约 21 个汉字）';
      return;
    }
    if (!Object.keys(fields).length) {
      close();
      return;
    }
    const button = $('settings-save');
    button.disabled = true;
    try {
      const before = Chat.me;
      const me = await api.post('/chat/api/settings', fields);
      Chat.me = me;
      Chat.renderMe();
      close();
      Chat.toast('设置已保存');
      // The client leaves every setting passed as "null" as it is.
      const pick = (k) => (me[k] !== undefined && String(me[k]) !== String(before[k]) ? String(me[k]) : 'null');
      Q.callHost('CB_AltUserInfo', pick('logo'), pick('nickname'), pick('visitSound'), pick('visitPopup'),
        pick('msgSound'), pick('msgPopup'));
    } catch (ex) {
      if (ex instanceof Q.AuthError) { close(); Chat.fail(ex); }
      else err.textContent = '保存失败：' + ex.message;
    } finally {
      button.disabled = false;
    }
  }

  // Scripts load deferred, so the page's elements exist already.
  $('settings-btn').addEventListener('click', open);
  $('settings-cancel').addEventListener('click', close);
  $('settings-form').addEventListener('submit', save);
  $('settings').addEventListener('click', (e) => { if (e.target === $('settings')) close(); });
  document.addEventListener('keydown', (e) => { if (e.key === 'Escape' && !$('settings').hidden) close(); });
})();
