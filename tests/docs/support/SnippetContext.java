import android.widget.TextView;
import xyz.veridune.tindlebox.core.api.Tindlebox;

/**
 * What the documents' Java snippets take from the app around them: every snippet is compiled in a
 * class that extends this one, so that it may use these names without declaring them.
 */
abstract class SnippetContext {
  /** The app's storage of the device key, e.g. sealed under an Android Keystore key. */
  interface KeyStorage {
    void save(byte[] key);

    byte[] load();
  }

  /** The app's core: TindleboxFactory.get(), or a fake in the app's tests. */
  protected Tindlebox core;

  protected byte[] password;
  protected byte[] phrase;
  protected String typedRecoveryKey;
  protected TextView textView;
  protected KeyStorage keyStorage;

  protected abstract void storeVaultFile(byte[] file);

  protected abstract byte[] loadVaultFile();

  protected abstract void show(
      String name, String chainId, int wordCount, String language, long createdAt);

  protected abstract void askAgain(String message);

  protected abstract void restoreFromBackup();

  protected abstract void showError(String message);
}
