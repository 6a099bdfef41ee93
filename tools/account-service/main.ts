// A local account service for tests and demos, on 127.0.0.1.
//   tools/account-service/run --port N [--data file.json] [--origin URL]... [--user id:Display Name] [--page-size N]
//   (or, once built: node tools/account-service/build/main.js with the same options)
// Prints the service's origin on stdout once it listens; stops on SIGINT or SIGTERM.
// The controls answer POST /control/<name> with a JSON array of arguments, for example
//   curl -H 'content-type: application/json' -d '[{"status":503}]' <origin>/control/failNext
import { parseArgs } from 'node:util';
import { createAccountService, type AccountServiceOptions } from './service.js';

function options(): { port: number; service: AccountServiceOptions } {
  const { values } = parseArgs({
    options: {
      port: { type: 'string', default: '0' },
      data: { type: 'string' },
      origin: { type: 'string', multiple: true },
      user: { type: 'string' },
      'page-size': { type: 'string' },
    },
  });
  const port = Number(values.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`--port ${values.port} is not a port`);
  const service: AccountServiceOptions = { httpControls: true, origins: values.origin ?? [] };
  if (values.data !== undefined) service.dataFile = values.data;
  if (values['page-size'] !== undefined) {
    service.pageSize = Number(values['page-size']);
    if (!Number.isSafeInteger(service.pageSize) || service.pageSize < 1) {
      throw new Error('--page-size takes a whole number of at least 1');
    }
  }
  if (values.user !== undefined) {
    const [id = '', ...name] = values.user.split(':');
    if (id === '' || name.length === 0) throw new Error('--user takes id:Display Name');
    service.user = { id, displayName: name.join(':') };
  }
  return { port, service };
}

async function main(): Promise<void> {
  const { port, service: serviceOptions } = options();
  const service = createAccountService(serviceOptions);
  const { origin } = await service.start(port);
  process.stdout.write(`${origin}\n`);
  const stop = () => {
    service.stop().then(
      () => process.exit(0),
      () => process.exit(1),
    );
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((error: unknown) => {
  process.stderr.write(`account service: ${error instanceof Error ? error.message : String(error)}\n`);
  process.exit(1);
});
