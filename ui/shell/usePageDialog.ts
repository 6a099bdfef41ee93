// Confirmation and message dialogs drawn in the page, one at a time.
import { useCallback, useState } from 'react';

export interface DialogRequest {
  text: string;
  // A confirmation offers Cancel beside OK; a message only OK.
  withCancel: boolean;
  answer: (ok: boolean) => void;
}

export interface PageDialog {
  request: DialogRequest | null;
  confirm: (text: string) => Promise<boolean>;
  showMessage: (text: string) => Promise<void>;
}

export function usePageDialog(): PageDialog {
  const [request, setRequest] = useState<DialogRequest | null>(null);

  const ask = useCallback(
    (text: string, withCancel: boolean) =>
      new Promise<boolean>((resolve) => {
        setRequest({
          text,
          withCancel,
          answer: (ok) => {
            setRequest(null);
            resolve(ok);
          },
        });
      }),
    [],
  );

  const confirm = useCallback((text: string) => ask(text, true), [ask]);
  const showMessage = useCallback(async (text: string) => void (await ask(text, false)), [ask]);
  return { request, confirm, showMessage };
}
