// The 资料 (profile) panel of the main page: the open contact's profile over the conversation, so
// the page underneath keeps polling and a way back is always one click or Esc away.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  let opener = null; // what had the focus, to give it back on closing

  Chat.showProfile = function (id) {
    const contact = Chat.contacts.get(String(id));
    if (!contact) return false;
    opener = document.activeElement;
    Q.memberCard($('profile-card'), contact);
    $('profile').hidden = false;
    $('profile-close').focus();
    return true;
  };

  function close() {
    if ($('profile').hidden) return;
    $('profile').hidden = true;
    if (opener && opener.isConnected) opener.focus();
    opener = null;
  }

  // Scripts load deferred, so the page's elements exist already.
  $('profile-close').addEventListener('click', close);
  $('profile').addEventListener('click', (e) => { if (e.target === $('profile')) close(); });
  document.addEventListener('keydown', (e) => { if (e.key === 'Escape') close(); });
})();
