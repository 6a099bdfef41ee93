// Builds a test-only page with the UI's own bundler (Vite), so tests drive modules as the app ships them.
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

export async function buildTestPage(root, outDir) {
  const require = createRequire(new URL('../../ui/package.json', import.meta.url));
  const { build } = await import(pathToFileURL(require.resolve('vite')).href);
  await build({ root, configFile: false, logLevel: 'warn', build: { outDir, emptyOutDir: true } });
}
