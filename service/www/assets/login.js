// The web login page: the service checks account and password and answers a session.
'use strict';

(function () {
  const form = document.getElementById('login-form');
  const error = document.getElementById('login-error');
  const button = document.getElementById('login-btn');

  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    const account = form.account.value.trim();
    const password = form.password.value;
    error.textContent = '';
    if (!account || !password) {
      error.textContent = '请输入账号和密码';
      (account ? form.password : form.account).focus();
      return;
    }
    button.disabled = true;
    button.textContent = '正在登录…';
    try {
      const answer = await Q.api.post('/chat/api/login', { account, password });
      const sessionId = answer && String(answer.sessionId || '');
      if (!/^[0-9a-f]{32}$/.test(sessionId)) throw new Q.HttpError(0, '服务器的回答无法读取');
      location.href = '/chat/win/quentawin.html?SS_ID=' + encodeURIComponent(sessionId);
      return;
    } catch (ex) {
      error.textContent = ex.message || '登录失败';
      form.password.select();
    }
    button.disabled = false;
    button.textContent = '登录';
  });
})();
