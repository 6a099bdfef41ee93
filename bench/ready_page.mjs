// Builds a test page, serves it and opens it in Chromium; `run` gets the page once it reports ready.
import { buildTestPage } from '../tests/browser/build_page.mjs';
import { launchChromium } from '../tests/browser/chromium.mjs';
import { startStaticServer } from '../tests/browser/static_server.mjs';

export async function withReadyPage(sourceDir, outDir, run) {
  await buildTestPage(sourceDir, outDir);
  let server;
  let browser;
  try {
    server = await startStaticServer(outDir);
    browser = await launchChromium();
    const page = await browser.context.newPage();
    await page.goto(`${server.origin}/index.html`, { waitUntil: 'load' });
    await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
    return await run(page);
  } finally {
    await browser?.close();
    await server?.close();
  }
}
