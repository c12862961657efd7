// The other side of a chat in Chromium: logs in, opens the conversation with a member and waits
// for a picture message with the given address; prints what the browser loaded for it as JSON
// (its size as shown, the bytes the image server sent) and saves a screenshot of the page.
// node peer_browser.js WEB ACCOUNT PASSWORD MEMBER ADDRESS SCREENSHOT
'use strict';

const { launchBrowser } = require('../browser/harness');

async function main() {
  const [web, account, password, member, address, screenshot] = process.argv.slice(2);
  const { context, close } = await launchBrowser();
  try {
    const page = await context.newPage();
    await page.goto(web + '/');
    await page.fill('#account', account);
    await page.fill('#password', password);
    await page.click('#login-btn');
    await page.waitForURL(/\/chat\/win\/quentawin\.html\?SS_ID=/);
    const loaded = page.waitForResponse(address, { timeout: 90000 });
    await page.click(`#contact-list li[data-id="${member}"]`);
    const thumb = page.locator(`#messages li.msg.other img.thumb[src="${address}"]`);
    await thumb.waitFor({ timeout: 90000 });
    const response = await loaded;
    const body = await response.body();
    await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await thumb.elementHandle());
    const size = await thumb.evaluate((img) => [img.naturalWidth, img.naturalHeight]);
    await page.screenshot({ path: screenshot });
    console.log(JSON.stringify({ status: response.status(), size, bytes: body.toString('base64') }));
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
